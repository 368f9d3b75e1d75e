#include "indexing/resource_limits.h"

#include <algorithm>

namespace brenfold {

namespace {

// For what the program opens besides the run: a window's own files, a library that loads
// its data.
constexpr std::size_t kFilesOfTheProgram = 8;

// The threads the open files leave room for, `most` at the most.
unsigned ThreadsFor(const IndexingContext& context, std::size_t files_per_thread,
                    std::size_t files_of_caller, unsigned most) {
  const std::size_t spare = context.file_system.OpenFilesToSpare();
  const std::size_t kept = files_of_caller + kFilesOfTheProgram;
  const std::size_t threads = spare > kept ? (spare - kept) / files_per_thread : 0;
  return static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, most));
}

}  // namespace

IndexingContext WithinOpenFiles(const IndexingContext& context, std::size_t files_per_thread,
                                std::size_t files_of_caller) {
  IndexingContext within = context;
  if (context.threads <= 1) {
    within.threads = 1;
    within.threads_while_disk_waits = 0;
    return within;
  }
  const unsigned most =
      ThreadsFor(context, files_per_thread, files_of_caller, MostThreads(context));
  within.threads = std::min(context.threads, most);
  within.threads_while_disk_waits = std::min(context.threads_while_disk_waits, most);
  return within;
}

}  // namespace brenfold
