// The page's new file on POSIX systems, which a stop signal removes while it has a
// temporary name: the one tie of the file system to the thread that takes those signals.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace brenfold::platform {

// A file to take `target`'s place; `new_file_mode` is the mode of a page that is not there
// yet. Nothing, and `error` says why, where it cannot be made.
std::unique_ptr<ReplacementFile> StartPosixReplacement(const std::string& target,
                                                       mode_t new_file_mode,
                                                       TemporaryFiles temporary_files,
                                                       IoError* error);

}  // namespace brenfold::platform
