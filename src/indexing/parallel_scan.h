// The folder scan on several threads (FindTextFiles with more than one thread).
#pragma once

#include <string>

#include "indexing/found_list.h"
#include "indexing/indexing_context.h"
#include "indexing/progress.h"

namespace brenfold {

// Threads list the folders in any order, each folder once, and sort each folder's own
// entries; one walk over what they found then gives the found list in the order the scan
// on one thread makes it, and with the same first way to each folder reached by several.
// False, with nothing found, where not one thread could start: the scan on the caller's
// thread alone is then the one to run.
bool ScanInParallel(const IndexingContext& context, const std::string& folder_path,
                    const std::string& relative_prefix, FoundList& found, IndexProgress* progress,
                    IndexGaps* gaps);

}  // namespace brenfold
