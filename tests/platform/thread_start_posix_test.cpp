// Threads start on the stack they are given, and a worker's is far below the system's
// default.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>

#include "platform/thread_start.h"

namespace brenfold::platform {
namespace {

std::size_t StackOfThreadStartedWith(std::size_t stack_bytes) {
  std::size_t size = 0;
  Thread thread = TryStartThread(
      [&size] {
        pthread_attr_t attributes;
        ASSERT_EQ(::pthread_getattr_np(::pthread_self(), &attributes), 0);
        ::pthread_attr_getstacksize(&attributes, &size);
        ::pthread_attr_destroy(&attributes);
      },
      stack_bytes);
  EXPECT_TRUE(thread.joinable());
  if (thread.joinable()) thread.join();
  EXPECT_FALSE(thread.joinable());
  return size;
}

TEST(ThreadStart, AWorkerGetsTheStackItAsksFor) {
  const std::size_t worker = StackOfThreadStartedWith(kWorkerStack);
  EXPECT_GE(worker, kWorkerStack);
  EXPECT_LT(worker, 2 * kWorkerStack);
  EXPECT_GT(StackOfThreadStartedWith(0), worker);  // the system's default
  EXPECT_GT(StackOfThreadStartedWith(1), 0u);      // below the least: the least
}

}  // namespace
}  // namespace brenfold::platform
