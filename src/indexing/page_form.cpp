#include "indexing/page_form.h"

#include <optional>
#include <utility>

#include "indexing/preview.h"
#include "indexing/preview_copy.h"

namespace brenfold {

bool AppendEntryPreview(const IndexingContext& context, const PageText& page_text,
                        const PageEntry& entry, PageOutput& out, platform::IoError& failure) {
  if (entry.file == nullptr || out.Stopped()) return true;
  platform::IoError preview_failure;
  // A run that lists its entries keeps a copy of each preview.
  std::optional<CopiedOutput> copied;
  if (entry.preview_copy != nullptr) copied.emplace(out, *entry.preview_copy);
  if (AppendPreview(context, page_text, *entry.file, copied ? *copied : out, &preview_failure,
                    entry.preview_copy != nullptr ? &entry.preview_copy->charset : nullptr)) {
    return true;
  }
  failure = std::move(preview_failure);
  return false;
}

}  // namespace brenfold
