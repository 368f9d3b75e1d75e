#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/thread_start.h"

namespace brenfold::platform {

struct NativeThread {
  HANDLE handle;
};

namespace {

DWORD WINAPI RunBody(void* started) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(started));
  try {
    (*body)();
  } catch (...) {
    std::terminate();  // as std::thread: a body lets nothing out
  }
  return 0;
}

}  // namespace

NativeThread* StartNativeThread(std::function<void()> body, std::size_t stack_bytes) {
  auto native = std::make_unique<NativeThread>();
  auto started = std::make_unique<std::function<void()>>(std::move(body));
  // The size reserved, not committed: the thread's stack grows into it as it is touched.
  native->handle =
      ::CreateThread(nullptr, stack_bytes, RunBody, started.get(),
                     stack_bytes != 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, nullptr);
  if (native->handle == nullptr) return nullptr;  // no memory, or no more threads
  started.release();                              // the thread's own now
  return native.release();
}

void JoinNativeThread(NativeThread* thread) {
  ::WaitForSingleObject(thread->handle, INFINITE);
  ::CloseHandle(thread->handle);
  delete thread;
}

void DetachNativeThread(NativeThread* thread) {
  ::CloseHandle(thread->handle);
  delete thread;
}

// Windows commits a stack as it is touched and keeps it: giving back pages below the guard
// page that grows it is no safe call.
void LetGoOfIdleStack() {}

}  // namespace brenfold::platform
