// What the POSIX file system tells the thread that takes the stop signals
// (platform/stop_signals.h): the hidden name a stop signal removes.
#pragma once

#include <mutex>
#include <string>

namespace brenfold::platform {

// Held while the page gets a name, is renamed or loses its name, so that a stop signal
// taken meanwhile waits until the step is done and finds either the old page and a name
// to remove or the new page and none. Where the thread that takes stop signals could not
// start, a handler takes them on whichever thread they come to; one that comes during a
// step is left to the step's own thread, which ends the program as the step ends.
class PageNaming {
 public:
  void lock();
  void unlock();

 private:
  std::mutex mutex_;
};
PageNaming& PageNamingLock();

// With PageNamingLock() held: a stop signal that has come and not been taken yet ends the
// program here. Before the page gets its name or replaces the old one, the old page is
// kept; once it has replaced it, the new one.
void EndOnPendingStopSignal();

// With PageNamingLock() held: a stop signal removes `name` in the open folder. False when
// another page holds the one place already (a program writes one page at a time).
bool RemoveOnStopSignals(int folder_fd, const std::string& name);
// With PageNamingLock() held: the name is the page's now, or gone.
void KeepOnStopSignals();

}  // namespace brenfold::platform
