// Threads start on the stack they are given, a worker's far below the system's default,
// and give back what their deep calls touched before they wait.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

// How many pages of [from, to) are in memory.
std::size_t PagesIn(std::uintptr_t from, std::uintptr_t to) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  from &= ~(page - 1);
  std::vector<unsigned char> in((to - from + page - 1) / page);
  if (::mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return 0;
  std::size_t count = 0;
  for (unsigned char c : in) count += c & 1;
  return count;
}

// Deep calls touch 128 KiB of the stack; once they are done, a thread about to wait gives
// those pages back, and its stack serves as before.
__attribute__((noinline)) std::uintptr_t TouchDeep() {
  volatile char deep[128 << 10];
  std::memset(const_cast<char*>(deep), 1, sizeof deep);
  return reinterpret_cast<std::uintptr_t>(&deep[0]);
}

TEST(ThreadStart, AThreadAboutToWaitLetsGoOfTheStackItsDeepCallsTouched) {
  std::size_t before = 0;
  std::size_t after = 0;
  std::size_t again = 0;
  Thread thread = TryStartThread(
      [&] {
        const char here = 0;
        const auto top = reinterpret_cast<std::uintptr_t>(&here);
        const std::uintptr_t deep = TouchDeep();
        before = PagesIn(deep, top - (16 << 10));
        LetGoOfIdleStack();
        after = PagesIn(deep, top - (16 << 10));
        TouchDeep();
        again = PagesIn(deep, top - (16 << 10));
      },
      kWorkerStack);
  ASSERT_TRUE(thread.joinable());
  thread.join();
  EXPECT_GE(before, 24u);
  EXPECT_LE(after, 2u);
  EXPECT_EQ(again, before);
}

}  // namespace
}  // namespace brenfold::platform
