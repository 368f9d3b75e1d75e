// brenfold-cli --watch: the page made by an update run, then kept current by another each
// time the tree has changed, until the program is stopped (a stop signal, Ctrl-C), which
// leaves the last page whole (platform/stop_signals.h).
#pragma once

#include <cstdio>

#include "cli/command_line.h"
#include "indexing/change_gatherer.h"
#include "platform/file_system.h"

namespace brenfold::cli {

// What the watch writes in the tree, relative to `top` (resolved): the page and its record,
// the page's data folder, the list; nothing of it where the output folder is outside.
OwnFiles OwnFilesOf(const CommandLine& command, platform::FileSystem& file_system,
                    const std::string& top);

// Returns only where the first run could not start (a usage error); the found files of the
// first run go to `out`, those of later ones nowhere.
int RunWatch(const CommandLine& command, platform::FileSystem& file_system, std::FILE* out,
             std::FILE* err, const WatchTiming& timing = {});

}  // namespace brenfold::cli
