#include "indexing/page_form.h"

#include <utility>

#include "indexing/preview.h"

namespace brenfold {

bool AppendEntryPreview(const IndexingContext& context, const PageText& page_text,
                        const PageEntry& entry, PageOutput& out, platform::IoError& failure) {
  if (entry.file == nullptr || out.Stopped()) return true;
  platform::IoError preview_failure;
  if (AppendPreview(context, page_text, *entry.file, out, &preview_failure)) return true;
  failure = std::move(preview_failure);
  return false;
}

}  // namespace brenfold
