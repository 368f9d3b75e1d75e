// How many of a step's threads work, from the rate at which their requests complete: a
// cold disk answers more requests at once about as fast as one, so each added thread
// raises the rate until the disk is the bottleneck; from the cache more threads only
// contend in the kernel. The step starts with its base number, tries twice as many, keeps
// them while the rate rose, and goes back where it did not; once grown, it tries half as
// many now and then and keeps fewer where the rate held (the cache has taken over).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace brenfold {

class ThreadGrowth {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the rate is measured before each decision; before that a change is given
  // half as long to settle (threads starting, waking, their first requests under way).
  // Rates of windows shorter than this swing by half from one to the next on a cold disk.
  static constexpr auto kWindow = std::chrono::milliseconds(12);
  // What one more level must gain to be kept; fewer are kept only where they lost next to
  // nothing.
  static constexpr double kGain = 1.1;
  static constexpr double kLoss = 0.98;

  // The processor time the process has used (platform::ProcessorTimeUsed).
  using ProcessorTime = std::function<std::chrono::nanoseconds()>;
  // Where the process kept its processors busier than this, more threads are not tried:
  // they could mostly take turns on them. From the cache a run on 15 processors keeps them
  // 60 to 90 % busy (its threads also wait on the kernel's locks), from a cold disk 20 to
  // 40 %.
  static constexpr double kBusy = 0.5;

  // `base` threads work from the start, `most` at the most (no more than `base`: no
  // growing), on `processors` processors.
  ThreadGrowth(unsigned base, unsigned most, unsigned processors, ProcessorTime processor_time,
               Clock::time_point now = Clock::now());

  // From any thread, after a request that did `units` of work: true when the number that
  // should work (active()) has just changed. `saturated()`, asked once a window, tells
  // whether work waits with no working thread free for it: more threads are tried only
  // then, since a rate held back by too little work, as a scan that fans out from its
  // first folder, would rise however many there were.
  template <typename Saturated>
  bool Completed(std::size_t units, const Saturated& saturated, Clock::time_point now) {
    units_.fetch_add(units, std::memory_order_relaxed);
    const auto ticks = now.time_since_epoch().count();
    if (ticks < window_end_.load(std::memory_order_relaxed)) return false;
    const std::unique_lock lock(judge_, std::try_to_lock);
    // Another thread judges this window, or just did.
    if (!lock.owns_lock() || ticks < window_end_.load(std::memory_order_relaxed)) return false;
    return EndWindow(now, saturated());
  }
  template <typename Saturated>
  bool Completed(std::size_t units, const Saturated& saturated) {
    return Completed(units, saturated, Clock::now());
  }

  unsigned active() const { return active_.load(std::memory_order_relaxed); }

 private:
  enum class Trial : std::uint8_t { kNone, kMore, kFewer };

  // With judge_ held, at the end of a window.
  bool EndWindow(Clock::time_point now, bool saturated);
  void Judge(double rate, bool saturated);
  void Begin(Clock::time_point now, bool settle);

  const unsigned base_;
  const unsigned most_;
  std::atomic<std::uint64_t> units_{0};
  // When the window ends, in the clock's ticks; the thread that passes it judges.
  std::atomic<Clock::rep> window_end_;

  const unsigned processors_;
  const ProcessorTime processor_time_;
  std::mutex judge_;  // what follows
  std::atomic<unsigned> active_;
  bool settling_ = true;
  Clock::time_point window_start_;
  std::chrono::nanoseconds processor_time_at_start_{};
  std::uint64_t units_at_start_ = 0;
  Trial trial_ = Trial::kNone;
  unsigned before_ = 0;       // the level a trial left
  double before_rate_ = 0.0;  // and its rate
  // Windows before the next trial, growing while trials fail, so that a step the cache
  // serves seldom pays for one.
  unsigned hold_ = 0;
  unsigned backoff_ = 1;
  bool try_fewer_next_ = false;
  unsigned fewer_held_ = 0;  // windows the trial of fewer did as well in
};

}  // namespace brenfold
