#include "indexing/find_text_files.h"

#include "indexing/folder_scan.h"
#include "indexing/resource_limits.h"

namespace brenfold {

std::string_view ShownFolderPath(const platform::PathRules& rules, std::string_view path) {
  // A root ("/", "C:\") keeps its separator.
  if (path.size() > 1 && path.back() == rules.separator && path[path.size() - 2] != ':') {
    path.remove_suffix(1);
  }
  return path;
}

void FindTextFiles(const IndexingContext& context, const std::string& folder_path,
                   const std::string& relative_prefix, FoundList& found, IndexProgress* progress,
                   IndexGaps* gaps) {
  // A listing holds one file open on each thread.
  ScanFolders(WithinOpenFiles(context, 1, 0), folder_path, relative_prefix, found, progress, gaps);
}

}  // namespace brenfold
