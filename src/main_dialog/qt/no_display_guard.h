// Qt ends a program whose window cannot open (no display set, one it cannot reach, a
// platform plugin that is missing) with an abort in QGuiApplication's constructor and the
// advice to reinstall it, which is wrong advice.
#pragma once

#include <string>

namespace brenfold {

// While it guards the start, such an end prints `message` as the one line on standard error
// and exits with status 1. Qt's other messages of the start are held meanwhile and passed
// on once the start is through, for they speak of a failure that did not come.
class NoDisplayGuard {
 public:
  explicit NoDisplayGuard(std::string message);
  ~NoDisplayGuard() { Started(); }
  NoDisplayGuard(const NoDisplayGuard&) = delete;
  NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;

  // The application object is made: Qt's handling of its messages again.
  void Started();
};

}  // namespace brenfold
