// The threads the program starts for itself. A process may have no more to give (a user
// whose process limit is nearly used, memory short): a thread that cannot start is no
// failure, and its starter goes on with the threads it has, down to its own alone.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

namespace brenfold::platform {

struct NativeThread;

// A started thread, joined or detached before it is dropped (as std::thread, whose stack
// size cannot be chosen).
class Thread {
 public:
  Thread() noexcept = default;
  explicit Thread(NativeThread* native) noexcept : native_(native) {}
  Thread(Thread&& other) noexcept : native_(std::exchange(other.native_, nullptr)) {}
  Thread& operator=(Thread&& other) noexcept;
  ~Thread();

  bool joinable() const noexcept { return native_ != nullptr; }
  void join();
  void detach();

 private:
  NativeThread* native_ = nullptr;
};

// The stack of a thread that lists folders, reads the heads of files and sorts names: what
// the deepest of those paths takes (a preview converted from a code page, a path near the
// longest there is), several times over, so that a thousand of them cost little address
// space and no more memory than they touch.
inline constexpr std::size_t kWorkerStack = std::size_t{512} << 10;

// A thread that runs `body` on a stack of `stack_bytes` (0: the system's default), or an
// empty one (not joinable) where none could start.
Thread TryStartThread(std::function<void()> body, std::size_t stack_bytes = 0);

// Before a thread waits a while: gives the system back the pages of its stack below the
// calls under way, which its deepest calls touched, so that a thousand threads waiting
// hold little more than their shallow frames. Where the platform cannot, nothing.
void LetGoOfIdleStack();

// For tests: from now on no more than `most` of these threads run at once, as under a
// process limit nearly used; none: as many as the system gives.
void LimitThreadsAtOnce(std::optional<unsigned> most);

// The platform's part: a thread that runs `body` on a stack of at least `stack_bytes` (0:
// the default), or none where the system gives none; joined or detached, it is freed.
NativeThread* StartNativeThread(std::function<void()> body, std::size_t stack_bytes);
void JoinNativeThread(NativeThread* thread);
void DetachNativeThread(NativeThread* thread);

}  // namespace brenfold::platform
