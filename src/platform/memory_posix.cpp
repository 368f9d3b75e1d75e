// The heap on POSIX systems.
#include <cstdlib>  // for __GLIBC__

#include "platform/memory.h"
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brenfold::platform {

void ReturnLargeBlocksAtOnce() {
#if defined(__GLIBC__)
  // glibc maps blocks from 128 KiB on by themselves, but raises that bound to the size of
  // each such block freed, up to 32 MiB; past it, blocks come from per-thread arenas that
  // keep freed memory. A fixed bound keeps large blocks mapped by themselves.
  ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace brenfold::platform
