// The folder scan: the entry paths of every wanted file in a folder tree, depth first,
// each folder's own entries after those of its subfolders.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "indexing/found_list.h"
#include "indexing/indexing_context.h"
#include "indexing/progress.h"

namespace brenfold {

// Lists `folder_path` and every folder below it and appends the entry paths ("/sub/a.txt")
// of the files with a wanted extension to `found`. A folder that cannot be listed
// contributes nothing, and `gaps` hears of it. A listing that fails for want of open files
// or memory is tried again, and throws RunFailure if it fails once more. With more than
// one thread the folders are listed at once, and the found list is the same as one thread
// makes.
void FindTextFiles(const IndexingContext& context, const std::string& folder_path,
                   const std::string& relative_prefix, FoundList& found,
                   IndexProgress* progress = nullptr, IndexGaps* gaps = nullptr);

// The path of a folder as messages name it: without its separator at the end.
std::string_view ShownFolderPath(const platform::PathRules& rules, std::string_view path);

}  // namespace brenfold
