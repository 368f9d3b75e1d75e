// What the POSIX file system tells the thread that takes the stop signals
// (platform/stop_signals.h): the hidden name a stop signal removes.
#pragma once

#include <mutex>
#include <string>

namespace brenfold::platform {

// Held while the page gets a name, is renamed or loses its name, so that a stop signal
// taken meanwhile waits until the step is done and finds either the old page and a name
// to remove or the new page and none.
std::mutex& PageNamingLock();

// With PageNamingLock() held: a stop signal has come that the thread that takes them has
// not taken yet. The page must not get its name or replace the old page then: the caller
// calls AwaitTheEnd(), which lets the lock go and waits for that thread to end the program.
bool StopSignalComing();
[[noreturn]] void AwaitTheEnd(std::unique_lock<std::mutex>& naming);

// With PageNamingLock() held: a stop signal removes `name` in the open folder. False when
// another page holds the one place already (a program writes one page at a time).
bool RemoveOnStopSignals(int folder_fd, const std::string& name);
// With PageNamingLock() held: the name is the page's now, or gone.
void KeepOnStopSignals();

}  // namespace brenfold::platform
