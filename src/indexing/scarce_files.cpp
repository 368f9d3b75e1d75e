#include "indexing/scarce_files.h"

#include <algorithm>

namespace brenfold {

namespace {

// For what the program opens besides the run: a window's own files, a library that loads
// its data.
constexpr std::size_t kFilesOfTheProgram = 8;

}  // namespace

unsigned ThreadsWithinOpenFiles(const IndexingContext& context, std::size_t files_per_thread,
                                std::size_t files_of_caller) {
  if (context.threads <= 1) return 1;
  const std::size_t spare = context.file_system.OpenFilesToSpare();
  const std::size_t kept = files_of_caller + kFilesOfTheProgram;
  const std::size_t threads = spare > kept ? (spare - kept) / files_per_thread : 0;
  return static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, context.threads));
}

}  // namespace brenfold
