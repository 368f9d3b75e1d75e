// The threads of one parallel step of a run, joined before the step ends however it ends.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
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

  // From any thread: up to `more` threads besides those started, `most` in all at the most.
  void GrowBy(std::size_t more, unsigned most) {
    const std::lock_guard lock(mutex_);
    if (joining_ || threads_.size() >= most) return;
    const std::size_t target = std::min<std::size_t>(most, threads_.size() + more);
    try {
      threads_.reserve(target);
    } catch (const std::bad_alloc&) {
      return;
    }
    while (threads_.size() < target && StartOne()) {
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

}  // namespace brenfold
