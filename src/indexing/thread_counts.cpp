#include "indexing/thread_counts.h"

#include "platform/processors.h"

namespace brenfold {

unsigned AutomaticThreadCount() {
  // Past 16 the kernel's own locks take the gain.
  const unsigned cores = platform::UsableProcessors();
  return cores < 8 ? 8 : cores > 16 ? 16 : cores;
}

unsigned AutomaticThreadsWhileDiskWaits() {
  // A cold disk keeps gaining up to about 64 requests in flight.
  return 64;
}

}  // namespace brenfold
