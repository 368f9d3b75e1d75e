// brenfold-cli's --exclude and --exclude-from: the patterns, read in the order given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "indexing/exclude_patterns.h"
#include "platform/file_system.h"

namespace brenfold::cli {

// The patterns of `sources`: a pattern as the locale reads it (platform/name_text.h), a
// file as UTF-8, a byte-order mark at its start allowed, one pattern a line (LF or CR LF),
// '#' starting a comment. Nothing, with `error` naming the pattern (and the file and line
// it is on) or the file that could not be read, when one is bad.
std::unique_ptr<ExcludePatterns> ReadExcludePatterns(const std::vector<ExcludeSource>& sources,
                                                     PatternNames names,
                                                     platform::FileSystem& file_system,
                                                     std::string* error);

}  // namespace brenfold::cli
