// The thread growth follows the rate at which requests complete: it grows while more
// threads raise it, stays where they stop, and comes back down when fewer do as well.
#include "indexing/thread_growth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace brenfold {
namespace {

using Clock = ThreadGrowth::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Requests a millisecond the device completes with `threads` at work, from `ms` into the run.
using Device = std::function<double(unsigned threads, double ms)>;

struct Simulated {
  unsigned last = 0;  // threads at work at the end
  unsigned most = 0;  // the most at any time
  double ms_above_base = 0;
};

// `ms` of simulated time, a completion told every 100 µs with what the device did since.
constexpr unsigned kProcessors = 4;

// `saturated`: whether work waits for more threads; `processors_busy`: whether the run keeps
// every processor busy (else it leaves them idle).
Simulated Simulate(unsigned base, unsigned most, const Device& device, bool saturated = true,
                   bool processors_busy = false, double ms = 2000) {
  Clock::time_point now{};
  const auto processor_time = [&] {
    return processors_busy ? kProcessors * (now - Clock::time_point{}) : Clock::duration{};
  };
  ThreadGrowth growth(base, most, kProcessors, processor_time, now);
  Simulated run;
  constexpr double kStepMs = 0.1;
  double owed = 0;  // what the device did that was not told yet, a fraction of a request
  for (double at = 0; at < ms; at += kStepMs) {
    const unsigned active = growth.active();
    run.most = std::max(run.most, active);
    if (active > base) run.ms_above_base += kStepMs;
    owed += device(active, at) * kStepMs;
    const auto units = static_cast<std::size_t>(owed);
    owed -= static_cast<double>(units);
    now += microseconds(100);
    growth.Completed(
        units, [&] { return saturated; }, now);
  }
  run.last = growth.active();
  return run;
}

TEST(ThreadGrowth, FollowsWhatMoreThreadsGain) {
  const struct {
    const char* name;
    unsigned base, most;
    Device device;
    unsigned last;        // at the end
    unsigned most_tried;  // at any time, at the most
    bool saturated = true;
    bool processors_busy = false;
  } cases[] = {
      {"a disk that gains up to 64 requests at once", 16, 256,
       [](unsigned threads, double) { return 50.0 * std::min(threads, 64u); }, 64, 128},
      {"a disk that gains all the way stops at the bound", 8, 48,
       [](unsigned threads, double) { return 50.0 * threads; }, 48, 48},
      {"the cache: more threads gain nothing", 16, 256, [](unsigned, double) { return 5000.0; }, 16,
       32},
      {"more threads contend and lose", 16, 256,
       [](unsigned threads, double) { return 80000.0 / threads; }, 16, 32},
      {"a little gained is not worth more threads", 16, 256,
       [](unsigned threads, double) { return threads > 16 ? 1030.0 : 1000.0; }, 16, 32},
      {"the cache takes over after a cold start", 16, 256,
       [](unsigned threads, double ms) {
         return ms < 300 ? 50.0 * std::min(threads, 64u) : 5000.0;
       },
       16, 128},
      {"no more allowed than the base", 16, 16,
       [](unsigned threads, double) { return 50.0 * threads; }, 16, 16},
      // A scan that fans out from its first folder: the rate rises as folders come to wait,
      // however many threads there are.
      {"a rate that rises with too little work to take more threads", 16, 256,
       [](unsigned, double ms) { return 10.0 * ms; }, 16, 16, false},
      // Warm on few processors: the rate rises as the scan fans out, but the processors are
      // all at work already.
      {"processors all busy", 16, 256, [](unsigned, double ms) { return 10.0 * ms; }, 16, 16, true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Simulated run = Simulate(c.base, c.most, c.device, c.saturated, c.processors_busy);
    EXPECT_EQ(run.last, c.last);
    EXPECT_LE(run.most, c.most_tried);
  }
}

// Where more threads never help, the trials that find so come seldom: the step runs at its
// base nearly all the time.
TEST(ThreadGrowth, FailedTrialsComeSeldom) {
  const Simulated run = Simulate(16, 256, [](unsigned, double) { return 5000.0; });
  EXPECT_LT(run.ms_above_base, 2000 * 0.1);
}

// The rate is judged over whole windows: completions told more often than the window
// change nothing before it ends.
TEST(ThreadGrowth, ChangesOnlyAtTheEndOfAWindow) {
  Clock::time_point now{};
  ThreadGrowth growth(
      4, 64, kProcessors, [] { return Clock::duration{}; }, now);
  const auto step = microseconds(ThreadGrowth::kWindow) / 100;
  // The start settles for half a window, and a whole one measures the base: the trial of
  // more begins at its end, not before.
  for (int i = 0; i < 100; ++i) {
    now += step;
    EXPECT_FALSE(growth.Completed(
        10, [] { return true; }, now));
  }
  bool changed = false;
  for (int i = 0; i < 200 && !changed; ++i) {
    now += step;
    changed = growth.Completed(
        10, [] { return true; }, now);
  }
  EXPECT_TRUE(changed);
  EXPECT_EQ(growth.active(), 8u);
}

}  // namespace
}  // namespace brenfold
