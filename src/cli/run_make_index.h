// One Make Index run of brenfold-cli, from its parsed command line to its exit status.
#pragma once

#include <cstdio>

#include "cli/command_line.h"
#include "platform/file_system.h"

namespace brenfold::cli {

inline constexpr int kExitWritten = 0;
inline constexpr int kExitNotFound = 1;
inline constexpr int kExitOutputError = 2;
inline constexpr int kExitLinesLost = 3;  // the page was written, the found files not all printed
inline constexpr int kExitUsage = 64;     // EX_USAGE

// Found lines go to `out`, messages to `err`. Whatever fails on the way (running out of
// memory included) ends the run with a message and kExitOutputError: the page is then
// not written, and an old one stays as it was.
int RunMakeIndex(const CommandLine& command, platform::FileSystem& file_system, std::FILE* out,
                 std::FILE* err);

}  // namespace brenfold::cli
