// A clock that goes on only when a test moves it, from any thread: what a pace of reports
// reads instead of the steady clock, so that "an interval has passed" needs no sleep.
#pragma once

#include <atomic>
#include <chrono>

#include "indexing/progress.h"

namespace brenfold::testing {

class TestClock {
 public:
  using Duration = ProgressPace::Duration;

  void Advance(Duration by) { ticks_ += by.count(); }
  // What the pace is handed; it reads this clock for as long as the clock lives.
  ProgressPace::Now Now() {
    return [this] { return ProgressPace::Clock::time_point(Duration(ticks_.load())); };
  }

 private:
  std::atomic<Duration::rep> ticks_{0};
};

}  // namespace brenfold::testing
