#include <sched.h>
#include <time.h>

#include <thread>

#include "platform/processors.h"

namespace brenfold::platform {

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call fails when the kernel's mask outgrows cpu_set_t.
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

std::chrono::nanoseconds ProcessorTimeUsed() {
  struct timespec used {};
  if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return {};
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

}  // namespace brenfold::platform
