#include <windows.h>

#include <bitset>
#include <thread>

#include "platform/processors.h"

namespace brenfold::platform {

unsigned UsableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

std::chrono::nanoseconds ProcessorTimeUsed() {
  FILETIME created, ended, kernel, user;
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user)) return {};
  const auto ticks = [](const FILETIME& time) {  // of 100 ns
    return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

}  // namespace brenfold::platform
