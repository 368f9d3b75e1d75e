// The processors the process may use, and the processor time it has used, which the thread
// growth reads to tell a busy run from one that waits on its disk.
#include "platform/processors.h"

#include <gtest/gtest.h>

#include <chrono>

namespace brenfold::platform {
namespace {

using namespace std::chrono_literals;

TEST(Processors, SomeAreUsable) {
  EXPECT_GE(UsableProcessors(), 1u);
}

// Computing on one thread adds to the time used, which never goes back. A loaded machine
// gives the thread less than its wall time, and Windows counts in ticks of about 16 ms:
// the test computes until 50 ms are counted, with a long time to give up.
TEST(Processors, TimeUsedGrowsWhileComputing) {
  const auto before = ProcessorTimeUsed();
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  volatile unsigned long long sum = 0;
  auto now = before;
  while ((now = ProcessorTimeUsed()) - before < 50ms &&
         std::chrono::steady_clock::now() < give_up) {
    for (int i = 0; i < 100000; ++i) sum = sum + static_cast<unsigned long long>(i);
    EXPECT_GE(ProcessorTimeUsed(), now);
  }
  EXPECT_GE(now - before, 50ms);
}

}  // namespace
}  // namespace brenfold::platform
