// The scan into a list of strings, and a whole scan of a text folder by one variant, on POSIX path
// rules, its entries in the order found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "indexing/find_text_files.h"
#include "support/core.h"

namespace brenfold::testing {

using Found = std::vector<std::string>;

// FindTextFiles into a list of strings: the entry paths alone, without the paths that
// reach entries whose names are not their own (FoundList::ReachPath).
inline void FindTextFiles(const IndexingContext& context, const std::string& folder_path,
                          const std::string& relative_prefix, Found& found,
                          IndexProgress* progress = nullptr, IndexGaps* gaps = nullptr) {
  FoundList list;
  brenfold::FindTextFiles(context, folder_path, relative_prefix, list, progress, gaps);
  found.reserve(found.size() + list.size());
  for (std::string_view entry : list) found.emplace_back(entry);
}

inline Found Scan(const Variant& variant, platform::FileSystem& file_system,
                  const std::string& folder) {
  const Core core(variant, file_system);
  Found found;
  FindTextFiles(core, folder, "", found);
  return found;
}

}  // namespace brenfold::testing
