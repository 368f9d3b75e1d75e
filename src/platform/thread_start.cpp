/*
 * Counts the running threads against a limit and leaves the starting itself to the platform's
 * part. A start takes a place first, and the place comes back when the body ends or when no thread
 * could be made. Thread holds the native handle until join or detach passes it on.
 */
#include "platform/thread_start.h"

#include <atomic>
#include <exception>
#include <new>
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
    // A failed exchange reloads now, so the limit is checked again against the fresh count.
    if (now >= most_at_once.load()) return false;
  } while (!running.compare_exchange_weak(now, now + 1));
  return true;
}

}  // namespace

Thread TryStartThread(std::function<void()> body, std::size_t stack_bytes) {
  if (!TakePlace()) return {};
  NativeThread* native = nullptr;
  try {
    native = StartNativeThread(
        [body = std::move(body)] {
          struct LeavePlace {
            ~LeavePlace() { --running; }
          } leave;
          body();
        },
        stack_bytes);
  } catch (const std::bad_alloc&) {
  }
  if (!native) {
    // The body never ran, so its LeavePlace cannot give the place back.
    --running;
    return {};
  }
  return Thread(native);
}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (joinable()) std::terminate();
  native_ = std::exchange(other.native_, nullptr);
  return *this;
}

Thread::~Thread() {
  if (joinable()) std::terminate();
}

void Thread::join() {
  JoinNativeThread(std::exchange(native_, nullptr));
}

void Thread::detach() {
  DetachNativeThread(std::exchange(native_, nullptr));
}

void LimitThreadsAtOnce(std::optional<unsigned> most) {
  most_at_once = most.value_or(kNoLimit);
}

}  // namespace brenfold::platform
