#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/thread_start.h"

namespace brenfold::platform {

struct NativeThread {
  pthread_t id;
};

namespace {

void* RunBody(void* started) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(started));
  try {
    (*body)();
  } catch (...) {
    std::terminate();  // as std::thread: a body lets nothing out
  }
  return nullptr;
}

}  // namespace

NativeThread* StartNativeThread(std::function<void()> body, std::size_t stack_bytes) {
  auto native = std::make_unique<NativeThread>();
  auto started = std::make_unique<std::function<void()>>(std::move(body));
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return nullptr;
  if (stack_bytes != 0) {
    // Below the least the system takes, its least; an unfit size leaves the default.
    const auto least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    ::pthread_attr_setstacksize(&attributes, std::max(stack_bytes, least));
  }
  const int failed = ::pthread_create(&native->id, &attributes, RunBody, started.get());
  ::pthread_attr_destroy(&attributes);
  if (failed != 0) return nullptr;  // EAGAIN: the process limit, or no memory for the stack
  started.release();                // the thread's own now
  return native.release();
}

void JoinNativeThread(NativeThread* thread) {
  ::pthread_join(thread->id, nullptr);
  delete thread;
}

void DetachNativeThread(NativeThread* thread) {
  ::pthread_detach(thread->id);
  delete thread;
}

void LetGoOfIdleStack() {
  // The lowest address of this thread's stack, looked up once.
  thread_local std::uintptr_t lowest = [] {
    pthread_attr_t attributes;
    void* address = nullptr;
    std::size_t size = 0;
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0) return std::uintptr_t{0};
    ::pthread_attr_getstack(&attributes, &address, &size);
    ::pthread_attr_destroy(&attributes);
    return reinterpret_cast<std::uintptr_t>(address);
  }();
  if (lowest == 0) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // A few pages below the frame of this call stay, for the wait's own calls.
  const char here = 0;
  const std::uintptr_t below = reinterpret_cast<std::uintptr_t>(&here) - 4 * page;
  const std::uintptr_t end = below & ~(page - 1);
  const std::uintptr_t start = (lowest + page - 1) & ~(page - 1);
  if (end > start + page) {
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
  }
}

}  // namespace brenfold::platform
