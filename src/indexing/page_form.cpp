#include "indexing/page_form.h"

#include <optional>
#include <utility>

#include "indexing/page_record.h"
#include "indexing/preview.h"
#include "indexing/preview_copy.h"

namespace brenfold {

namespace {

// An earlier run's preview of a file found as it was, instead of reading the file: the
// same text, a piece at a time as a preview is written.
void AppendKeptPreview(const KeptPreview& kept, PageOutput& out, PreviewCopy* preview_copy) {
  constexpr std::size_t kPiece = 64 * 1024;
  std::optional<CopiedOutput> copied;
  if (preview_copy != nullptr) {
    preview_copy->opened = true;  // as it was when the preview was made
    preview_copy->charset.assign(kept.charset);
    copied.emplace(out, *preview_copy);
  }
  PageOutput& target = copied ? *copied : out;
  for (std::size_t pos = 0; pos < kept.text.size() && !target.Stopped(); pos += kPiece) {
    target.text().append(kept.text.substr(pos, kPiece));
    target.Spill();
  }
}

}  // namespace

bool AppendEntryPreview(const IndexingContext& context, const PageText& page_text,
                        const PageEntry& entry, PageOutput& out, platform::IoError& failure) {
  RecordedPreview* const recorded = entry.recorded;
  if (recorded != nullptr && recorded->kept != nullptr) {
    AppendKeptPreview(*recorded->kept, out, entry.preview_copy);
    return true;
  }
  if (entry.file == nullptr || out.Stopped()) return true;
  platform::IoError preview_failure;
  // A run that lists its entries keeps a copy of each preview, one that keeps a record all
  // of it.
  std::optional<CopiedOutput> copied;
  if (entry.preview_copy != nullptr) copied.emplace(out, *entry.preview_copy);
  std::optional<CopiedOutput> kept;
  if (recorded != nullptr) kept.emplace(copied ? *copied : out, recorded->text);
  PageOutput& target = kept ? *kept : copied ? *copied : out;
  std::string* const charset = entry.preview_copy != nullptr ? &entry.preview_copy->charset
                               : recorded != nullptr         ? &recorded->charset
                                                             : nullptr;
  const bool read =
      AppendPreview(context, page_text, *entry.file, target, &preview_failure, charset);
  kept.reset();  // the record's text holds all of it now
  if (recorded != nullptr && read && !out.Stopped()) {
    recorded->made = true;
    if (charset != &recorded->charset) recorded->charset = *charset;
  }
  if (read) return true;
  failure = std::move(preview_failure);
  return false;
}

}  // namespace brenfold
