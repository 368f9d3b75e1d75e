// brenfold-cli's arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/version.h"
#include "indexing/list_formats.h"
#include "indexing/variant.h"

namespace brenfold::cli {

inline constexpr const char* kUsage =
    "usage: brenfold-cli [--legacy] [--searchable] [--full-text] [--update] [--watch] [-0] "
    "[--threads N] [--base HREF] "
    "[--exclude PATTERN]... [--exclude-from FILE]... [--list FORMAT FILE] "
    "TEXT_FOLDER OUTPUT_FOLDER";

// A pattern of --exclude, or a file of them (--exclude-from), in the order given.
struct ExcludeSource {
  bool from_file = false;
  std::string text;  // the pattern, or the file's path
};

struct CommandLine {
  enum class Action { kMakeIndex, kHelp, kVersion, kUsageError };
  Action action = Action::kUsageError;
  bool legacy = false;
  bool searchable = false;  // --searchable: the searchable page instead of the classic one
  // --full-text: the searchable page that also searches the whole text, with its index
  bool full_text = false;
  bool null_ended = false;  // -0, --null
  // --update: what the last run kept is used, and files found as they were are not read
  bool update = false;
  // --watch: an update, then others as the tree changes, until the program is stopped
  bool watch = false;
  unsigned threads = 0;  // --threads N; 0: as many as suit the machine
  // --base HREF: the address the links start with instead of the way to the text folder
  std::optional<std::string> link_base;
  std::vector<ExcludeSource> excludes;
  std::optional<ListFormat> list_format;  // --list FORMAT FILE
  std::string list_path;                  // "-": standard output
  std::string text_folder;
  std::string output_folder;
  std::string error;  // what was wrong, for a usage error
};

// The folder arguments are taken exactly as given; "--" ends the options, so that a folder
// whose name begins with "-" can be named.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The lines of a usage error (UTF-8), what was wrong first.
std::string UsageErrorText(std::string_view error);

// brenfold-legacy for --legacy, else brenfold.
const Variant& VariantOf(const CommandLine& command);

}  // namespace brenfold::cli
