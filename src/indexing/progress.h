// How far a Make Index has come, and what it could not take in, for a front end that shows
// it during a long run. Every call comes on the thread that runs the command.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace brenfold {

// A window that handles its events at the reports answers well within a twentieth of a
// second.
inline constexpr std::chrono::milliseconds kLongestReportGap{20};

// While the command waits on the scan's or the page's other threads it reports at least
// every kLongestReportGap, however their results arrive. A front end may end the run by
// throwing from either call: the other threads are stopped (a listing in progress too) and
// joined, and no page is committed.
class IndexProgress {
 public:
  virtual ~IndexProgress() = default;
  // After each folder is listed, and while a folder of many entries is listed: the entries
  // found count the wanted ones of the listings under way too.
  virtual void FolderScanned(std::size_t folders_scanned, std::size_t entries_found) = 0;
  // While the page is written: once before its file is made, and after each entry.
  virtual void EntryWritten(std::size_t entries_written, std::size_t entries_total) = 0;
};

// The words of every front end for how far a run has come.
std::string ScanProgressText(std::size_t folders_scanned, std::size_t entries_found);
std::string PageProgressText(std::size_t entries_written, std::size_t entries_total);

// Reports come far more often than anyone can read them: Due() lets one through an
// interval, the first one `first` after the start or Restart() (runs shorter than that show
// nothing of their progress). The time is the steady clock's, or the one a test hands it.
class ProgressPace {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = Clock::duration;
  using Now = std::function<Clock::time_point()>;
  explicit ProgressPace(Duration interval, Now now = &Clock::now)
      : ProgressPace(interval, interval, std::move(now)) {}
  ProgressPace(Duration interval, Duration first, Now now = &Clock::now)
      : interval_(interval), first_(first), now_(std::move(now)), next_(now_() + first) {}
  void Restart() { next_ = now_() + first_; }
  bool Due() {
    const auto now = now_();
    if (now < next_) return false;
    next_ = now + interval_;
    return true;
  }

 private:
  Duration interval_;
  Duration first_;
  Now now_;
  Clock::time_point next_;
};

// What a run leaves out of the page: the scan's in the order of the found list, then the
// page's in the order of its entries, the same for any number of threads; the run goes on. `reason`
// is the system's wording. Paths are native bytes.
class IndexGaps {
 public:
  virtual ~IndexGaps() = default;
  // A folder of the tree that could not be listed: its entries are missing.
  virtual void FolderNotListed(std::string_view path, std::string_view reason) = 0;
  // An entry whose size, or a .TXT entry whose preview, could not be read (one that is
  // not there at all is not named: it shows as the page rules say).
  virtual void FileNotRead(std::string_view path, std::string_view reason) = 0;
  // A folder or wanted file whose listed name does not lead to it (a code page that cannot
  // spell it), on a volume without short names to reach it by: it is left out. `path` is
  // the way to its folder and its name as listed.
  virtual void EntryUnreachable(std::string_view path) = 0;
};

// How a folder not listed or a file not read is named, "cannot list PATH: reason" or
// "cannot read PATH: reason"; the words before the path for one who spells it in another
// character set.
std::string_view GapWords(bool listing);
std::string GapText(bool listing, std::string_view path, std::string_view reason);

}  // namespace brenfold
