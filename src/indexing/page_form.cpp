#include "indexing/page_form.h"

#include <optional>
#include <utility>

#include "indexing/preview.h"
#include "indexing/tapped_probe.h"

namespace brenfold {

bool AppendEntryPreview(const IndexingContext& context, const PageText& page_text,
                        platform::EntryProbe& probe, const PageEntry& entry, PageOutput& out,
                        platform::IoError& failure) {
  platform::IoError preview_failure;
  // A run that lists its entries keeps a copy of each preview (TappedProbe).
  auto* const tapped = context.entry_sink != nullptr ? dynamic_cast<TappedProbe*>(&probe) : nullptr;
  std::optional<CopiedOutput> copied;
  if (tapped != nullptr) copied.emplace(out, tapped->copy());
  if (AppendPreviewOf(context, page_text, probe, entry.source_path, entry.info,
                      copied ? *copied : out, &preview_failure,
                      tapped != nullptr ? &tapped->copy().charset : nullptr) ||
      preview_failure.kind == platform::IoError::Kind::kAbsent) {
    return true;
  }
  failure = std::move(preview_failure);
  return false;
}

}  // namespace brenfold
