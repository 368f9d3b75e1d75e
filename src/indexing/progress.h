// How far a Make Index has come, for a front end that shows it during a long run. Both
// calls come on the thread that runs the command; while it waits on the scan's or the
// page's other threads, at least every tenth of a second. A front end may end the run by
// throwing from either: the other threads are stopped and joined, and no page is committed.
#pragma once

#include <cstddef>

namespace brenfold {

class IndexProgress {
 public:
  virtual ~IndexProgress() = default;
  // After each folder is listed.
  virtual void FolderScanned(std::size_t folders_scanned, std::size_t entries_found) = 0;
  // While the page is written, after each entry.
  virtual void EntryWritten(std::size_t entries_written, std::size_t entries_total) = 0;
};

}  // namespace brenfold
