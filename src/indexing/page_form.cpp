#include "indexing/page_form.h"

#include <utility>

#include "indexing/preview.h"

namespace brenfold {

bool AppendEntryPreview(const IndexingContext& context, const PageText& page_text,
                        platform::EntryProbe& probe, const PageEntry& entry, PageOutput& out,
                        platform::IoError& failure) {
  platform::IoError preview_failure;
  if (AppendPreviewOf(context, page_text, probe, entry.source_path, entry.info, out,
                      &preview_failure) ||
      preview_failure.kind == platform::IoError::Kind::kAbsent) {
    return true;
  }
  failure = std::move(preview_failure);
  return false;
}

}  // namespace brenfold
