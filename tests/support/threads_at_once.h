// Thread starts that fail once a number of the program's threads run, as under a process
// limit nearly used (prlimit --nproc), for the scope of a test.
#pragma once

#include <optional>

#include "platform/thread_start.h"

namespace brenfold::testing {

class ThreadsAtOnce {
 public:
  explicit ThreadsAtOnce(unsigned most) { platform::LimitThreadsAtOnce(most); }
  ~ThreadsAtOnce() { platform::LimitThreadsAtOnce(std::nullopt); }
  ThreadsAtOnce(const ThreadsAtOnce&) = delete;
  ThreadsAtOnce& operator=(const ThreadsAtOnce&) = delete;
};

}  // namespace brenfold::testing
