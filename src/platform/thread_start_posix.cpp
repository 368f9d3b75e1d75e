#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cstddef>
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

}  // namespace brenfold::platform
