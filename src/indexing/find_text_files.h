// The folder scan: the entry paths of every wanted file in a folder tree, depth first,
// each folder's own entries after those of its subfolders.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "indexing/found_list.h"
#include "indexing/indexing_context.h"
#include "indexing/progress.h"

namespace brenfold {

// Lists `folder_path` and every folder below it and appends the entry paths ("/sub/a.txt")
// of the files with a wanted extension to `found`. A folder that cannot be listed
// contributes nothing; the scan itself never fails. With more than one thread the folders
// are listed at once, and the found list is the same as one thread makes.
void FindTextFiles(const IndexingContext& context, const std::string& folder_path,
                   const std::string& relative_prefix, FoundList& found,
                   IndexProgress* progress = nullptr);
// The same, into a list of strings.
void FindTextFiles(const IndexingContext& context, const std::string& folder_path,
                   const std::string& relative_prefix, std::vector<std::string>& found,
                   IndexProgress* progress = nullptr);

}  // namespace brenfold
