// How far a Make Index has come, for a front end that shows it during a long run.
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
