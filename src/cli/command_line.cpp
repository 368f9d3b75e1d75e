/*
 * Turns the argument strings into one CommandLine in a single pass from left to right, without
 * touching the file system. The action starts out as a usage error and becomes kMakeIndex only at
 * the very end, so an early return with the error text filled in is already a complete failure
 * result. Options set fields as they are met, other arguments gather as folders, and rules that
 * depend on several arguments wait until the loop is over, since options and folders may come in
 * any order. UsageErrorText words the error for printing, and VariantOf picks the variant from the
 * legacy flag.
 */
#include "cli/command_line.h"

#include <optional>
#include <string_view>

namespace brenfold::cli {

namespace {

// A count of threads: digits only, 1 to 1024.
bool ParseThreads(const std::string& text, unsigned* threads) {
  // Four characters are enough for 1024 and keep the sum below far from overflow, 9999 at most.
  // Leading zeros count towards the four: "0016" gives 16, "00016" is refused. On failure *threads
  // is left alone.
  if (text.empty() || text.size() > 4) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < 1 || value > 1024) return false;
  *threads = value;
  return true;
}

// The value of an option that takes one, "--name VALUE" or "--name=VALUE"; false, with the
// error set, when it is missing.
bool TakeValue(const std::vector<std::string>& arguments, std::size_t& i, std::string_view name,
               std::string_view what, std::string* value, std::string* error) {
  const std::string& argument = arguments[i];
  // Relies on IsOption having matched: anything longer than the name must go on with '=', which
  // the + 1 skips, so "--list=csv" gives "csv" and "--list=" an empty value.
  if (argument.size() > name.size()) {
    *value = argument.substr(name.size() + 1);
    return true;
  }
  // The next argument is taken whatever it looks like, even when it begins with '-'. Moving i past
  // it keeps the caller's loop from reading it again as an option or a folder.
  if (i + 1 == arguments.size()) {
    error->assign(name).append(" needs ").append(what);
    return false;
  }
  *value = arguments[++i];
  return true;
}

// The '=' test keeps "--exclude" from matching "--exclude-from=FILE", where the character after
// the name is '-'.
bool IsOption(const std::string& argument, std::string_view name) {
  return argument == name || (argument.size() > name.size() && argument.starts_with(name) &&
                              argument[name.size()] == '=');
}

std::optional<ListFormat> ListFormatNamed(std::string_view name) {
  if (name == "ndjson") return ListFormat::kNdjson;
  if (name == "csv") return ListFormat::kCsv;
  if (name == "bulk") return ListFormat::kBulk;
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  std::vector<std::string> folders;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument count as folders, and after "--" even "--help" does.
    if (options_ended || argument.empty() || argument[0] != '-' || argument == "-") {
      folders.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      // Help and version win over whatever follows and need no folders, but an error in an earlier
      // argument has already returned.
      command.action = CommandLine::Action::kHelp;
      return command;
    } else if (argument == "--version") {
      command.action = CommandLine::Action::kVersion;
      return command;
    } else if (argument == "--legacy") {
      command.legacy = true;
    } else if (argument == "--searchable") {
      command.searchable = true;
    } else if (argument == "--full-text") {
      command.full_text = true;
    } else if (argument == "--update") {
      command.update = true;
    } else if (argument == "--watch") {
      command.watch = true;
    } else if (argument == "-0" || argument == "--null") {
      command.null_ended = true;
    } else if (argument == "--threads" || argument.starts_with("--threads=")) {
      std::string count;
      if (argument == "--threads") {
        if (i + 1 == arguments.size()) {
          command.error = "--threads needs a number";
          return command;
        }
        count = arguments[++i];
      } else {
        count = argument.substr(std::string_view("--threads=").size());
      }
      if (!ParseThreads(count, &command.threads)) {
        command.error = "not a number of threads from 1 to 1024: " + count;
        return command;
      }
    } else if (argument == "--base" || argument.starts_with("--base=")) {
      if (argument == "--base") {
        if (i + 1 == arguments.size()) {
          command.error = "--base needs an address";
          return command;
        }
        command.link_base = arguments[++i];
      } else {
        command.link_base = argument.substr(std::string_view("--base=").size());
      }
    } else if (IsOption(argument, "--exclude") || IsOption(argument, "--exclude-from")) {
      const bool from_file = argument.starts_with("--exclude-from");
      ExcludeSource source{from_file, {}};
      if (!TakeValue(arguments, i, from_file ? "--exclude-from" : "--exclude",
                     from_file ? "a file" : "a pattern", &source.text, &command.error)) {
        return command;
      }
      // Repeated excludes add up in the order given, whereas a repeated --list or --base replaces
      // the earlier one.
      command.excludes.push_back(std::move(source));
    } else if (IsOption(argument, "--list")) {
      std::string format;
      if (!TakeValue(arguments, i, "--list", "a format and a file", &format, &command.error)) {
        return command;
      }
      const std::optional<ListFormat> named = ListFormatNamed(format);
      if (!named) {
        command.error = "not a list format (ndjson, csv or bulk): " + format;
        return command;
      }
      // The file is always an argument of its own, also after the joined form: "--list=csv
      // out.csv".
      if (i + 1 == arguments.size()) {
        command.error = "--list needs a file after its format";
        return command;
      }
      command.list_format = *named;
      command.list_path = arguments[++i];
      if (*named == ListFormat::kBulk && command.list_path == "-") {
        command.error = "--list bulk writes files, not standard output";
        return command;
      }
    } else {
      command.error = "unknown option: " + argument;
      return command;
    }
  }
  if (command.watch && command.list_format && command.list_path == "-") {
    command.error = "--watch writes its list to a file, not standard output";
    return command;
  }
  if (folders.size() != 2) {
    // Indexed by the number of folders given: none names both as missing, one names only the
    // output folder.
    static constexpr const char* kMissing[] = {"missing TEXT_FOLDER and OUTPUT_FOLDER",
                                               "missing OUTPUT_FOLDER"};
    command.error = folders.size() < 2 ? kMissing[folders.size()] : "too many arguments";
    return command;
  }
  // brenfold-legacy's page is the classic one.
  if (command.full_text && command.legacy) {
    command.error = "--full-text does not go with --legacy";
    return command;
  }
  command.action = CommandLine::Action::kMakeIndex;
  command.text_folder = std::move(folders[0]);
  command.output_folder = std::move(folders[1]);
  return command;
}

std::string UsageErrorText(std::string_view error) {
  return "brenfold-cli: " + std::string(error) + "; see brenfold-cli --help\n" + kUsage + "\n";
}

const Variant& VariantOf(const CommandLine& command) {
  return command.legacy ? kBrenfoldLegacy : kBrenfold;
}

}  // namespace brenfold::cli
