// A wait on a condition with a generous bound, for tests of what happens in another
// process: no assertion on how soon, only that it does.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace brenfold::testing {

// Whether `condition` holds within `patience`, tried every tenth of a second.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::seconds patience = std::chrono::seconds(60)) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace brenfold::testing
