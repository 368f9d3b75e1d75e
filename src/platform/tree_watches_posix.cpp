/*
 * Waits for a descriptor and drains it through a callback, keeping quiet or interrupted waits,
 * which return true, apart from real errors.
 */
#include "platform/tree_watches_posix.h"

#include <poll.h>
#include <unistd.h>

namespace brenfold::platform {

bool WaitAndRead(int fd, int timeout_ms, char* buffer, std::size_t size,
                 const std::function<bool(std::size_t got)>& take) {
  struct pollfd ready = {fd, POLLIN, 0};
  const int count = ::poll(&ready, 1, timeout_ms);
  if (count < 0) return errno == EINTR;
  if (count == 0) return true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    // EAGAIN is the usual way out: everything there was has been read.
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    if (got == 0) return true;
    if (!take(static_cast<std::size_t>(got))) return false;
  }
}

}  // namespace brenfold::platform
