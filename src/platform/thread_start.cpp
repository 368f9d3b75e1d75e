#include "platform/thread_start.h"

#include <atomic>
#include <new>
#include <system_error>
#include <utility>

namespace brenfold::platform {

namespace {

constexpr unsigned kNoLimit = ~0u;
std::atomic<unsigned> most_at_once{kNoLimit};
std::atomic<unsigned> running{0};

// Takes one place among the threads running, if the limit leaves one.
bool TakePlace() {
  unsigned now = running.load();
  do {
    if (now >= most_at_once.load()) return false;
  } while (!running.compare_exchange_weak(now, now + 1));
  return true;
}

}  // namespace

std::thread TryStartThread(std::function<void()> body) {
  if (!TakePlace()) return {};
  try {
    return std::thread([body = std::move(body)] {
      struct LeavePlace {
        ~LeavePlace() { --running; }
      } leave;
      body();
    });
  } catch (const std::system_error&) {
    // EAGAIN: the process limit, or no memory for the thread's stack.
  } catch (const std::bad_alloc&) {
  }
  --running;
  return {};
}

void LimitThreadsAtOnce(std::optional<unsigned> most) {
  most_at_once = most.value_or(kNoLimit);
}

}  // namespace brenfold::platform
