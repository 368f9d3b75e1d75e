#include "cli/command_line.h"

namespace brenfold::cli {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  std::vector<std::string> folders;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    if (options_ended || argument.empty() || argument[0] != '-' || argument == "-") {
      folders.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      command.action = CommandLine::Action::kHelp;
      return command;
    } else if (argument == "--version") {
      command.action = CommandLine::Action::kVersion;
      return command;
    } else if (argument == "--legacy") {
      command.legacy = true;
    } else if (argument == "-0" || argument == "--null") {
      command.null_ended = true;
    } else {
      command.error = "unknown option: " + argument;
      return command;
    }
  }
  if (folders.size() != 2) {
    command.error = folders.size() < 2 ? "missing folder" : "too many arguments";
    return command;
  }
  command.action = CommandLine::Action::kMakeIndex;
  command.text_folder = std::move(folders[0]);
  command.output_folder = std::move(folders[1]);
  return command;
}

}  // namespace brenfold::cli
