#include "platform/stop_signals_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/stop_signals.h"
#include "platform/thread_start.h"

namespace brenfold::platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t taken_signals;  // by the thread that takes them; set once, before it starts

// The one hidden name to remove, guarded by PageNamingLock().
int named_folder_fd = -1;  // -1: no name to remove
char named_page[NAME_MAX + 1] = {};

// What a handler, which may wait for no lock, learns of the page's naming steps.
enum NamingState : int { kBetweenSteps, kInAStep, kEnding };
std::atomic<int> naming_state{kBetweenSteps};
// A signal the handler took during a step, for the step's own thread.
std::atomic<int> left_to_the_step{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

// With PageNamingLock() held, or by a handler between steps (kEnding then keeps a step
// from starting): ends the program by the signal taken, as its sender expects, the hidden
// name removed.
[[noreturn]] void EndBy(int number) {
  if (named_folder_fd >= 0) ::unlinkat(named_folder_fd, named_page, 0);
  ::signal(number, SIG_DFL);
  sigset_t one;
  ::sigemptyset(&one);
  ::sigaddset(&one, number);
  ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(number);
  ::_exit(128 + number);
}

// A signal is taken only once this thread holds the lock: a page being named or renamed is
// done first, and until then the signal stays pending, for EndOnPendingStopSignal().
[[noreturn]] void TakeStopSignalsFrom(int signal_fd) {
  for (;;) {
    struct pollfd ready = {signal_fd, POLLIN, 0};
    if (::poll(&ready, 1, -1) != 1) continue;
    PageNamingLock().lock();
    struct signalfd_siginfo info;
    if (::read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      EndBy(static_cast<int>(info.ssi_signo));
    }
    PageNamingLock().unlock();
  }
}

// Where no thread takes them: between steps the signal ends the program at once; during
// one, the step's thread ends it as the step ends.
extern "C" void TakeStopSignal(int number) {
  left_to_the_step.store(number);
  int between = kBetweenSteps;
  if (naming_state.compare_exchange_strong(between, kEnding)) EndBy(number);
}

// Waits for the end that another thread brings.
[[noreturn]] void AwaitTheEnd() {
  for (;;) ::pause();
}

}  // namespace

void PageNaming::lock() {
  mutex_.lock();
  int between = kBetweenSteps;
  if (!naming_state.compare_exchange_strong(between, kInAStep)) AwaitTheEnd();
}

void PageNaming::unlock() {
  if (const int number = left_to_the_step.load()) EndBy(number);
  naming_state.store(kBetweenSteps);
  // One that came as the step ended, and found it not yet over.
  if (const int number = left_to_the_step.load()) {
    int between = kBetweenSteps;
    if (naming_state.compare_exchange_strong(between, kEnding)) EndBy(number);
    AwaitTheEnd();
  }
  mutex_.unlock();
}

PageNaming& PageNamingLock() {
  static PageNaming lock;
  return lock;
}

void EndOnPendingStopSignal() {
  if (const int number = left_to_the_step.load()) EndBy(number);
  const struct timespec now = {0, 0};
  const int number = ::sigtimedwait(&taken_signals, nullptr, &now);
  if (number > 0) EndBy(number);
}

bool RemoveOnStopSignals(int folder_fd, const std::string& name) {
  if (named_folder_fd >= 0 || name.size() >= sizeof named_page) return false;
  std::memcpy(named_page, name.c_str(), name.size() + 1);
  named_folder_fd = folder_fd;
  return true;
}

void KeepOnStopSignals() {
  named_folder_fd = -1;
}

void TakeStopSignals() {
  sigset_t taken;
  ::sigemptyset(&taken);
  for (int signal : kStopSignals) {
    // Only signals with their default action: one the program was started to ignore
    // (nohup) or already handles stays the program's.
    struct sigaction current;
    if (::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
        current.sa_handler == SIG_DFL) {
      ::sigaddset(&taken, signal);
    }
  }
  sigset_t before;
  if (::pthread_sigmask(SIG_BLOCK, &taken, &before) != 0) return;
  const int signal_fd = ::signalfd(-1, &taken, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signal_fd >= 0) {
    taken_signals = taken;
    Thread taker = TryStartThread([signal_fd] { TakeStopSignalsFrom(signal_fd); });
    if (taker.joinable()) {
      taker.detach();
      return;
    }
    ::sigemptyset(&taken_signals);
    ::close(signal_fd);
  }
  // Without the thread (a process limit nearly used), a handler takes them.
  struct sigaction handler = {};
  handler.sa_handler = TakeStopSignal;
  handler.sa_mask = taken;  // one at a time
  handler.sa_flags = SA_RESTART;
  for (int signal : kStopSignals) {
    if (::sigismember(&taken, signal) == 1) ::sigaction(signal, &handler, nullptr);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace brenfold::platform
