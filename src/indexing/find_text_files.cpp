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
  // A listing holds its folder open on each thread, and the folder listed before.
  ScanFolders(WithinOpenFiles(context, 2, 1), folder_path, relative_prefix, found, progress, gaps);
}

}  // namespace brenfold
