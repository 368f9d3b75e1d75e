// The threads of one parallel step of a run, joined before the step ends however it ends.
#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace brenfold {

class WorkerThreads {
 public:
  WorkerThreads() = default;
  ~WorkerThreads() { Join(); }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Starts `count` threads that each run `work`. Whatever `work` lets out is kept for
  // Rethrow(), and `stop` is called so that the others end early too. Fewer threads start
  // where the system has no more to give; none at all throws.
  void Start(unsigned count, const std::function<void()>& work, std::function<void()> stop) {
    stop_ = std::move(stop);
    for (unsigned i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this, work] { Run(work); });
      } catch (const std::system_error&) {
        if (threads_.empty()) throw;
        break;
      }
    }
  }

  // Waits for every thread to end.
  void Join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  // After Join(): throws what a thread let out, if one did.
  void Rethrow() {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void Run(const std::function<void()>& work) {
    try {
      work();
    } catch (...) {
      {
        const std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      stop_();
    }
  }

  std::vector<std::thread> threads_;
  std::function<void()> stop_;
  std::mutex mutex_;
  std::exception_ptr failure_;
};

}  // namespace brenfold
