#include "indexing/page_form.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "indexing/page_record.h"
#include "indexing/preview.h"
#include "indexing/tapped_probe.h"

namespace brenfold {

namespace {

// An earlier run's preview of a file found as it was, instead of reading the file: the
// same text, a piece at a time as a preview is written.
void AppendKeptPreview(const PageRecord::Kept& kept, PageOutput& out, TappedProbe* tapped) {
  constexpr std::size_t kPiece = 64 * 1024;
  std::optional<CopiedOutput> copied;
  if (tapped != nullptr) {
    tapped->copy().opened = true;  // as it was when the preview was made
    tapped->copy().charset.assign(kept.charset);
    copied.emplace(out, tapped->copy());
  }
  PageOutput& target = copied ? *copied : out;
  for (std::size_t pos = 0; pos < kept.text.size() && !target.Stopped(); pos += kPiece) {
    target.text().append(kept.text.substr(pos, kPiece));
    target.Spill();
  }
}

}  // namespace

bool AppendEntryPreview(const IndexingContext& context, const PageText& page_text,
                        platform::EntryProbe& probe, const PageEntry& entry, PageOutput& out,
                        platform::IoError& failure) {
  platform::IoError preview_failure;
  // A run that lists its entries keeps a copy of each preview (TappedProbe).
  auto* const tapped = context.entry_sink != nullptr ? dynamic_cast<TappedProbe*>(&probe) : nullptr;
  PageRecord* const record = context.page_record;
  if (record != nullptr && entry.info) {
    if (const PageRecord::Kept* kept = record->Find(entry.index, entry.reach_path, *entry.info)) {
      AppendKeptPreview(*kept, out, tapped);
      record->Keep(entry.index, kept->path, *entry.info, kept->charset, kept->text);
      return true;
    }
  }
  std::optional<CopiedOutput> copied;
  if (tapped != nullptr) copied.emplace(out, tapped->copy());
  // A run that keeps a record keeps the whole preview and what it was read in.
  std::string made;
  std::string charset;
  std::optional<CopiedOutput> recorded;
  if (record != nullptr) recorded.emplace(copied ? *copied : out, made);
  PageOutput& target = recorded ? *recorded : copied ? *copied : out;
  std::string* const read_in = tapped != nullptr   ? &tapped->copy().charset
                               : record != nullptr ? &charset
                                                   : nullptr;
  const bool read = AppendPreviewOf(context, page_text, probe, entry.source_path, entry.info,
                                    target, &preview_failure, read_in);
  recorded.reset();  // `made` holds all of it now
  if (read && record != nullptr && entry.info && entry.info->kind == platform::EntryKind::kFile &&
      !out.Stopped()) {
    record->Keep(entry.index, entry.reach_path, *entry.info, *read_in, made);
  }
  if (read || preview_failure.kind == platform::IoError::Kind::kAbsent) return true;
  failure = std::move(preview_failure);
  return false;
}

}  // namespace brenfold
