#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace brenfold::cli {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, TakesTwoFoldersExactlyAsGiven) {
  const CommandLine command = ParseCommandLine({"", " out "});
  EXPECT_EQ(command.action, Action::kMakeIndex);
  EXPECT_FALSE(command.legacy);
  EXPECT_EQ(command.text_folder, "");
  EXPECT_EQ(command.output_folder, " out ");
}

TEST(CommandLine, LegacyOptionAndDoubleDash) {
  CommandLine command = ParseCommandLine({"--legacy", "in", "out"});
  EXPECT_EQ(command.action, Action::kMakeIndex);
  EXPECT_TRUE(command.legacy);
  command = ParseCommandLine({"--", "-in", "--legacy"});
  EXPECT_EQ(command.action, Action::kMakeIndex);
  EXPECT_FALSE(command.legacy);
  EXPECT_EQ(command.text_folder, "-in");
  EXPECT_EQ(command.output_folder, "--legacy");
}

TEST(CommandLine, SearchablePage) {
  CommandLine command = ParseCommandLine({"in", "--searchable", "out"});
  EXPECT_EQ(command.action, Action::kMakeIndex);
  EXPECT_TRUE(command.searchable);
  EXPECT_EQ(command.output_folder, "out");
  EXPECT_FALSE(ParseCommandLine({"in", "out"}).searchable);
  command = ParseCommandLine({"--", "--searchable", "out"});
  EXPECT_FALSE(command.searchable);
  EXPECT_EQ(command.text_folder, "--searchable");
}

TEST(CommandLine, NullEndedLines) {
  for (const char* option : {"-0", "--null"}) {
    const CommandLine command = ParseCommandLine({"in", option, "out"});
    EXPECT_EQ(command.action, Action::kMakeIndex);
    EXPECT_TRUE(command.null_ended);
    EXPECT_EQ(command.output_folder, "out");
  }
  EXPECT_FALSE(ParseCommandLine({"in", "out"}).null_ended);
  EXPECT_EQ(ParseCommandLine({"--", "-0", "out"}).text_folder, "-0");
}

TEST(CommandLine, BaseTakesTheAddressAsGiven) {
  EXPECT_FALSE(ParseCommandLine({"in", "out"}).link_base);
  for (const auto& [arguments, base] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--base", "https://h/a b", "in", "out"}, "https://h/a b"},
           {{"in", "--base=-x", "out"}, "-x"},
           {{"--base", "", "in", "out"}, ""},
           {{"--base=", "in", "out"}, ""},
       }) {
    const CommandLine command = ParseCommandLine(arguments);
    EXPECT_EQ(command.action, Action::kMakeIndex) << base;
    EXPECT_EQ(command.link_base, base);
    EXPECT_EQ(command.text_folder, "in");
  }
  EXPECT_EQ(ParseCommandLine({"in", "out", "--base"}).action, Action::kUsageError);
}

TEST(CommandLine, WrongUsage) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {}, {"in"}, {"a", "b", "c"}, {"--frob", "a", "b"}, {"--legacy", "a"}}) {
    const CommandLine command = ParseCommandLine(arguments);
    EXPECT_EQ(command.action, Action::kUsageError);
    EXPECT_FALSE(command.error.empty());
  }
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(ParseCommandLine({"--help"}).action, Action::kHelp);
  EXPECT_EQ(ParseCommandLine({"a", "--version"}).action, Action::kVersion);
}

}  // namespace
}  // namespace brenfold::cli
