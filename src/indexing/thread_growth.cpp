#include "indexing/thread_growth.h"

#include <algorithm>
#include <utility>

namespace brenfold {

namespace {

// Trials that fail wait longer each time, up to this many windows.
constexpr unsigned kLongestHold = 64;
// A trial of more takes this many times as many: four made the trials that fail from the
// cache cost a good part of a warm run.
constexpr unsigned kMoreFactor = 2;
// The windows in a row that fewer threads must do as well in to be kept.
constexpr unsigned kFewerWindows = 2;

}  // namespace

ThreadGrowth::ThreadGrowth(unsigned base, unsigned most, unsigned processors,
                           ProcessorTime processor_time, Clock::time_point now)
    : base_(base),
      most_(std::max(base, most)),
      processors_(std::max(1u, processors)),
      processor_time_(std::move(processor_time)),
      active_(base) {
  Begin(now, true);
  if (most_ == base_) window_end_.store(Clock::time_point::max().time_since_epoch().count());
}

void ThreadGrowth::Begin(Clock::time_point now, bool settle) {
  settling_ = settle;
  window_start_ = now;
  processor_time_at_start_ = processor_time_();
  units_at_start_ = units_.load(std::memory_order_relaxed);
  const auto length = settle ? kWindow / 2 : kWindow;
  window_end_.store((now + length).time_since_epoch().count(), std::memory_order_relaxed);
}

bool ThreadGrowth::EndWindow(Clock::time_point now, bool saturated) {
  if (settling_) {
    Begin(now, false);
    return false;
  }
  const double seconds = std::chrono::duration<double>(now - window_start_).count();
  const auto done = units_.load(std::memory_order_relaxed) - units_at_start_;
  const double busy =
      std::chrono::duration<double>(processor_time_() - processor_time_at_start_).count() /
      (seconds * processors_);
  const unsigned was = active();
  Judge(static_cast<double>(done) / seconds, saturated && busy < kBusy);
  const bool changed = active() != was;
  Begin(now, changed);
  return changed;
}

void ThreadGrowth::Judge(double rate, bool saturated) {
  unsigned active = active_.load(std::memory_order_relaxed);
  const auto conclude = [&](bool failed) {
    trial_ = Trial::kNone;
    if (failed) {
      active = before_;
      backoff_ = std::min(kLongestHold, backoff_ * 2);
    }
    hold_ = backoff_;
  };
  switch (trial_) {
    case Trial::kMore:
      if (rate < before_rate_ * kGain) {
        conclude(true);
        try_fewer_next_ = true;
      } else if (active < most_) {
        // Kept: and twice as many again.
        backoff_ = 1;
        before_ = active;
        before_rate_ = rate;
        active = std::min(most_, active * kMoreFactor);
      } else {
        backoff_ = 1;
        conclude(false);
        try_fewer_next_ = true;
      }
      break;
    case Trial::kFewer:
      // Kept only where two windows in a row say so: a cold disk's rate swings by half from
      // one window to the next, and one lucky window would halve the threads it needs.
      if (rate < before_rate_ * kLoss) {
        conclude(true);
      } else if (++fewer_held_ == kFewerWindows) {
        conclude(false);
      } else {
        break;
      }
      try_fewer_next_ = false;
      break;
    case Trial::kNone:
      if (hold_ > 0) {
        --hold_;
        break;
      }
      before_ = active;
      before_rate_ = rate;
      // Threads free for more work than there is: fewer may do as well.
      if (active > base_ && (try_fewer_next_ || active == most_ || !saturated)) {
        trial_ = Trial::kFewer;
        fewer_held_ = 0;
        active = std::max(base_, active / 2);
      } else if (active < most_ && saturated) {
        trial_ = Trial::kMore;
        active = std::min(most_, active * kMoreFactor);
      }
      break;
  }
  active_.store(active, std::memory_order_relaxed);
}

}  // namespace brenfold
