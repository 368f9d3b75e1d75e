// The folder scan's engine, on the caller's thread and any number of workers.
#pragma once

#include <string>

#include "indexing/found_list.h"
#include "indexing/indexing_context.h"
#include "indexing/progress.h"

namespace brenfold {

// Workers list the folders in any order, each folder once, and sort each folder's own
// entries; the caller's thread walks what they found in the scan's order, with the first
// way to each folder reached by several. Where no worker runs (one thread named, or none
// could start), the walk lists each folder itself as it comes to it: the same code.
void ScanFolders(const IndexingContext& context, const std::string& folder_path,
                 const std::string& relative_prefix, FoundList& found, IndexProgress* progress,
                 IndexGaps* gaps);

}  // namespace brenfold
