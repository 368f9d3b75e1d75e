// The threads of one parallel step of a run, joined before the step ends however it ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#include "platform/thread_start.h"

namespace brenfold {

class WorkerThreads {
 public:
  WorkerThreads() = default;
  ~WorkerThreads() { Join(); }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Starts up to `count` threads that each run `work`: fewer, or none, where the system has
  // no more to give. Whatever `work` lets out is kept for Rethrow(), and `stop` is called so
  // that the others end early too. How many started.
  unsigned Start(unsigned count, const std::function<void()>& work, std::function<void()> stop) {
    const std::lock_guard lock(mutex_);
    work_ = work;
    stop_ = std::move(stop);
    joining_ = false;
    threads_.reserve(count);
    while (threads_.size() < count && StartOne()) {
    }
    return static_cast<unsigned>(threads_.size());
  }

  // From any thread, also one of these: more threads that run the same `work`, up to
  // `most` in all; none once Join() has begun or where the system has no more to give.
  void GrowTo(unsigned most) {
    const std::lock_guard lock(mutex_);
    if (joining_ || threads_.size() >= most) return;
    try {
      threads_.reserve(most);
    } catch (const std::bad_alloc&) {
      return;  // the run goes on with the threads it has
    }
    while (threads_.size() < most && StartOne()) {
    }
  }

  unsigned count() {
    const std::lock_guard lock(mutex_);
    return static_cast<unsigned>(threads_.size());
  }

  // Waits for every thread to end.
  void Join() {
    std::vector<platform::Thread> threads;
    {
      const std::lock_guard lock(mutex_);
      joining_ = true;
      threads.swap(threads_);
    }
    for (platform::Thread& thread : threads) thread.join();
  }

  // After Join(): throws what a thread let out, if one did.
  void Rethrow() {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // With mutex_ held and room reserved, so that a thread started is never lost.
  bool StartOne() {
    platform::Thread thread = platform::TryStartThread([this] { Run(); }, platform::kWorkerStack);
    if (!thread.joinable()) return false;
    threads_.push_back(std::move(thread));
    return true;
  }

  void Run() {
    try {
      work_();
    } catch (...) {
      {
        const std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      stop_();
    }
  }

  std::vector<platform::Thread> threads_;
  std::function<void()> work_;
  std::function<void()> stop_;
  std::mutex mutex_;
  bool joining_ = false;
  std::exception_ptr failure_;
};

// Tells, from how long a thread's requests to the file system take, whether the disk
// keeps them waiting: a request answered from the cache takes microseconds, one that
// goes to a cold disk a good part of a millisecond or more. While one request in four
// waits that long, more threads keep more requests in flight; where the cache answers
// they would only contend in the kernel. Each thread has its own.
class DiskWaits {
 public:
  using Clock = std::chrono::steady_clock;

  // After each request that began at `start` and handed over `entries` (a listing's):
  // true when the disk has kept the last ones waiting, and more threads would serve.
  bool Slow(Clock::time_point start, std::size_t entries = 0) {
    if (Clock::now() - start >= kSlowRequest + entries * kPerEntry) ++slow_;
    if (++requests_ < kWindow) return false;
    const bool slow = slow_ * 4 >= kWindow;
    requests_ = 0;
    slow_ = 0;
    return slow;
  }

 private:
  static constexpr auto kSlowRequest = std::chrono::microseconds(500);
  // What a listing from the cache takes an entry, at the most: a big folder is no sign of
  // a slow disk.
  static constexpr auto kPerEntry = std::chrono::microseconds(1);
  static constexpr unsigned kWindow = 32;
  unsigned requests_ = 0;
  unsigned slow_ = 0;
};

}  // namespace brenfold
