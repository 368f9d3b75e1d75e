// How far a Make Index has come, for a front end that shows it during a long run. Both
// calls come on the thread that runs the command; while it waits on the scan's or the
// page's other threads, at least every tenth of a second. A front end may end the run by
// throwing from either: the other threads are stopped and joined, and no page is committed.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace brenfold {

class IndexProgress {
 public:
  virtual ~IndexProgress() = default;
  // After each folder is listed.
  virtual void FolderScanned(std::size_t folders_scanned, std::size_t entries_found) = 0;
  // While the page is written, after each entry.
  virtual void EntryWritten(std::size_t entries_written, std::size_t entries_total) = 0;
};

// The words of every front end for how far a run has come.
std::string ScanProgressText(std::size_t folders_scanned, std::size_t entries_found);
std::string PageProgressText(std::size_t entries_written, std::size_t entries_total);

// Reports come far more often than anyone can read them: Due() lets one through an
// interval, the first one `first` after the start or Restart() (runs shorter than that show
// nothing of their progress).
class ProgressPace {
 public:
  using Duration = std::chrono::steady_clock::duration;
  explicit ProgressPace(Duration interval) : ProgressPace(interval, interval) {}
  ProgressPace(Duration interval, Duration first)
      : interval_(interval), first_(first), next_(std::chrono::steady_clock::now() + first) {}
  void Restart() { next_ = std::chrono::steady_clock::now() + first_; }
  bool Due() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return false;
    next_ = now + interval_;
    return true;
  }

 private:
  Duration interval_;
  Duration first_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace brenfold
