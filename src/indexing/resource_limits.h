// Open files (and memory) are shared by all the threads of a run, and a run may find them
// short: a limit lowered by a shell or a service, other programs holding many. A run keeps
// its threads within what the process may still open, and a step that fails for such a
// passing reason is never taken for a missing entry: it is tried once more when no other
// step of the run holds files, and a failure that stays then fails the run as a whole.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "indexing/indexing_context.h"
#include "indexing/progress.h"
#include "platform/file_system.h"

namespace brenfold {

// A failure that stayed after it was tried again; no page is committed. `path` is the
// folder that could not be listed or the file that could not be read.
class RunFailure : public std::runtime_error {
 public:
  RunFailure(bool listing, std::string path, const std::string& reason)
      : std::runtime_error(GapText(listing, path, reason)),
        listing_(listing),
        path_(std::move(path)),
        reason_(reason) {}
  bool listing() const { return listing_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  bool listing_;
  std::string path_;
  std::string reason_;
};

inline bool IsTransient(const platform::IoError& error) {
  return error.kind == platform::IoError::Kind::kTransient;
}

// The context for a step of the run whose threads each hold `files_per_thread` open and
// the caller's thread `files_of_caller`: `context.threads` at most, 1 at least (which
// means the caller's thread alone). Some room is left for what else the program opens.
// Its threads, and those it may grow to while the disk keeps
// them waiting, within the files the process may still open.
IndexingContext WithinOpenFiles(const IndexingContext& context, std::size_t files_per_thread,
                                std::size_t files_of_caller);

// The steps of a run's threads that hold files open, so that one whose files ran short
// can be tried again while it is the only one.
class RetryAlone {
 public:
  // One step, from its start to its end.
  class Step {
   public:
    explicit Step(RetryAlone& owner) : owner_(owner) { owner_.Begin(); }
    ~Step() { owner_.End(); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    // Waits until no other step is under way and keeps new ones from starting until this
    // one ends.
    void BecomeAlone() { owner_.BecomeAlone(); }

   private:
    RetryAlone& owner_;
  };

 private:
  void Begin() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_alone_ == 0 && !alone_; });
    ++steps_;
  }
  void End() {
    {
      const std::lock_guard lock(mutex_);
      if (alone_) {
        alone_ = false;
      } else {
        --steps_;
      }
    }
    changed_.notify_all();
  }
  void BecomeAlone() {
    std::unique_lock lock(mutex_);
    if (alone_) return;
    --steps_;
    ++waiting_alone_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return steps_ == 0 && !alone_; });
    --waiting_alone_;
    alone_ = true;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t steps_ = 0;  // under way, besides one alone
  std::size_t waiting_alone_ = 0;
  bool alone_ = false;
};

}  // namespace brenfold
