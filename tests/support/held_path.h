// One path whose call waits until the test releases it, so that "while a listing or a
// lookup is under way" is a state a test reaches without a sleep.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace brenfold::testing {

class HeldPath {
 public:
  HeldPath() = default;  // holds no path
  explicit HeldPath(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // Each of these takes the lock itself.
  bool WaitIfHeld(std::string_view path) {
    std::unique_lock lock(mutex);
    return WaitIfHeld(lock, path);
  }
  bool reached() {
    const std::lock_guard lock(mutex);
    return reached_;
  }
  void Release() {
    const std::lock_guard lock(mutex);
    Release(lock);
  }

  // The same under a lock of `mutex` the caller holds, for a file system that keeps state
  // of its own under it and waits on `changed` too.
  bool WaitIfHeld(std::unique_lock<std::mutex>& lock, std::string_view path) {
    if (path_.empty() || path != path_) return false;
    reached_ = true;
    changed.wait(lock, [this] { return released_; });
    return true;
  }
  template <typename Lock>
  bool reached(const Lock& /*held*/) const {
    return reached_;
  }
  template <typename Lock>
  bool released(const Lock& /*held*/) const {
    return released_;
  }
  template <typename Lock>
  void Release(const Lock& /*held*/) {
    released_ = true;
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;

 private:
  std::string path_;
  bool reached_ = false;
  bool released_ = false;
};

}  // namespace brenfold::testing
