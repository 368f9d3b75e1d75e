/*
 * Holds the fallback stream that only lets time pass, and reads from the environment which way of
 * watching is wanted.
 */
#include "platform/change_stream.h"

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/clock_stream.h"

namespace brenfold::platform {

namespace {

// It never touches the list of changes and never reports a break, so a caller must take each
// return from Wait() as a cue to look at the tree itself.
class ClockStream final : public ChangeStream {
 public:
  bool Wait(int timeout_ms, std::vector<TreeChange>*) override {
    // Never unbounded: a stream that tells nothing is only waited on for its interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms < 0 ? 1000 : timeout_ms));
    return true;
  }
  bool Complete() const override { return false; }
  std::string Description() const override { return "no watch, a look from time to time"; }
};

}  // namespace

std::unique_ptr<ChangeStream> StartClockStream() {
  return std::make_unique<ClockStream>();
}

WatchWay WatchWayFromEnvironment() {
  const char* named = std::getenv("BRENFOLD_WATCH");
  if (named == nullptr) return WatchWay::kBest;
  // The match is exact, case included: "Inotify" or an empty value gives kBest.
  const std::string_view way = named;
  if (way == "inotify") return WatchWay::kInotify;
  if (way == "fanotify") return WatchWay::kFanotify;
  if (way == "clock") return WatchWay::kClock;
  return WatchWay::kBest;
}

}  // namespace brenfold::platform
