/*
 * Checks how a list of arguments becomes a CommandLine: its action, its switches and values, or
 * the wording of its error. The CommandLine tests hand literal arguments to ParseCommandLine and
 * read the fields of the result, without running the program or making a folder. The last test
 * stands apart: it puts a short sample of help text through WithLinksSpeltBy under the path rules
 * of both platforms.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include "cli/help_text.h"

namespace brenfold::cli {
namespace {

using Action = CommandLine::Action;

// The folders are taken exactly as given, and "--" ends the options.
TEST(CommandLine, OptionsAndFolders) {
  // An empty first folder still counts as one, and the spaces in " out " are kept. "-0" and
  // "--null" set the same field, but {"--", "-0", "out"} leaves it false and gives "-0" as
  // text_folder.
  const struct {
    std::vector<std::string> arguments;
    bool legacy, searchable, null_ended;
    const char* text_folder;
    const char* output_folder;
  } cases[] = {
      {{"", " out "}, false, false, false, "", " out "},
      {{"in", "out"}, false, false, false, "in", "out"},
      {{"--legacy", "in", "out"}, true, false, false, "in", "out"},
      {{"--", "-in", "--legacy"}, false, false, false, "-in", "--legacy"},
      {{"in", "--searchable", "out"}, false, true, false, "in", "out"},
      {{"--", "--searchable", "out"}, false, false, false, "--searchable", "out"},
      {{"in", "-0", "out"}, false, false, true, "in", "out"},
      {{"in", "--null", "out"}, false, false, true, "in", "out"},
      {{"--", "-0", "out"}, false, false, false, "-0", "out"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.arguments));
    const CommandLine command = ParseCommandLine(row.arguments);
    EXPECT_EQ(command.action, Action::kMakeIndex);
    EXPECT_EQ(command.legacy, row.legacy);
    // Compares addresses: VariantOf has to return one of the two shared objects itself, and an
    // equal copy would fail.
    EXPECT_EQ(&VariantOf(command), row.legacy ? &kBrenfoldLegacy : &kBrenfold);
    EXPECT_EQ(command.searchable, row.searchable);
    EXPECT_EQ(command.null_ended, row.null_ended);
    EXPECT_EQ(command.text_folder, row.text_folder);
    EXPECT_EQ(command.output_folder, row.output_folder);
  }
}

TEST(CommandLine, Update) {
  EXPECT_FALSE(ParseCommandLine({"in", "out"}).update);
  const CommandLine update = ParseCommandLine({"--searchable", "--update", "in", "out"});
  EXPECT_EQ(update.action, Action::kMakeIndex);
  EXPECT_TRUE(update.update);
  EXPECT_TRUE(update.searchable);
  // Behind "--" the word is the first folder, so the switch stays off.
  const CommandLine folder = ParseCommandLine({"--", "--update", "out"});
  EXPECT_FALSE(folder.update);
  EXPECT_EQ(folder.text_folder, "--update");
}

TEST(CommandLine, Watch) {
  EXPECT_FALSE(ParseCommandLine({"in", "out"}).watch);
  const CommandLine watch = ParseCommandLine({"--watch", "--searchable", "in", "out"});
  EXPECT_EQ(watch.action, Action::kMakeIndex);
  EXPECT_TRUE(watch.watch);
  EXPECT_TRUE(watch.searchable);
  // A list to a file, rewritten with each page; to standard output it would follow itself.
  EXPECT_EQ(ParseCommandLine({"--watch", "--list", "csv", "l.csv", "in", "out"}).action,
            Action::kMakeIndex);
  // Only the list's file differs from the accepted line above, so the refusal comes from "-"
  // together with --watch. Without --watch, ExcludeAndList expects the same csv list to "-" to be
  // accepted.
  const CommandLine to_out = ParseCommandLine({"--watch", "--list", "csv", "-", "in", "out"});
  EXPECT_EQ(to_out.action, Action::kUsageError);
  EXPECT_EQ(to_out.error, "--watch writes its list to a file, not standard output");
  EXPECT_EQ(ParseCommandLine({"--", "--watch", "out"}).text_folder, "--watch");
}

// The value is the next argument or follows "=", and "-x" behind "=" is an address, not an unknown
// option.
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
    // An unset link_base equals no string, so the two rows with an empty address require it to be
    // set to "", which is distinct from giving no --base.
    EXPECT_EQ(command.link_base, base);
    EXPECT_EQ(command.text_folder, "in");
  }
  EXPECT_EQ(ParseCommandLine({"in", "out", "--base"}).action, Action::kUsageError);
}

// Patterns and files of patterns in the order given; one list, its format and its file.
TEST(CommandLine, ExcludeAndList) {
  // Mixes both spellings of a value with the folders. The "-" after --exclude-from is kept as the
  // file's name, and "-x" behind "=" is a pattern.
  const CommandLine command =
      ParseCommandLine({"--exclude", "*.log", "--exclude-from=pats", "in", "--exclude=-x",
                        "--exclude-from", "-", "--list", "csv", "-", "out"});
  ASSERT_EQ(command.action, Action::kMakeIndex) << command.error;
  // A wrong count has to end the test here, since the loop below indexes four entries.
  ASSERT_EQ(command.excludes.size(), 4u);
  const std::pair<bool, std::string> sources[] = {
      {false, "*.log"}, {true, "pats"}, {false, "-x"}, {true, "-"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(command.excludes[i].from_file, sources[i].first);
    EXPECT_EQ(command.excludes[i].text, sources[i].second);
  }
  EXPECT_EQ(command.list_format, ListFormat::kCsv);
  EXPECT_EQ(command.list_path, "-");
  EXPECT_EQ(command.text_folder, "in");
  EXPECT_EQ(command.output_folder, "out");
  for (const auto& [name, format] :
       {std::pair{"ndjson", ListFormat::kNdjson}, {"bulk", ListFormat::kBulk}}) {
    const CommandLine listing = ParseCommandLine({"--list", name, "l", "in", "out"});
    EXPECT_EQ(listing.list_format, format);
    EXPECT_EQ(listing.list_path, "l");
  }
  EXPECT_FALSE(ParseCommandLine({"in", "out"}).list_format);
}

// The option may stand before or after the folders. --searchable is not needed for it and does not
// switch it on.
TEST(CommandLine, FullTextWithOrWithoutSearchable) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--full-text", "in", "out"}, {"in", "--searchable", "out", "--full-text"}}) {
    const CommandLine command = ParseCommandLine(arguments);
    ASSERT_EQ(command.action, Action::kMakeIndex) << command.error;
    EXPECT_TRUE(command.full_text);
  }
  EXPECT_FALSE(ParseCommandLine({"--searchable", "in", "out"}).full_text);
  EXPECT_FALSE(ParseCommandLine({"--", "--full-text", "out"}).full_text);
}

// What was wrong, the missing folder by its name.
TEST(CommandLine, WrongUsage) {
  // Options do not count as folders, so {"--legacy", "a"} still lacks OUTPUT_FOLDER. "--excluded"
  // must not pass for --exclude because it begins the same. --full-text and --legacy are refused
  // in either order, so the check cannot depend on which was read first.
  for (const auto& [arguments, error] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{}, "missing TEXT_FOLDER and OUTPUT_FOLDER"},
           {{"in"}, "missing OUTPUT_FOLDER"},
           {{"--legacy", "a"}, "missing OUTPUT_FOLDER"},
           {{"a", "b", "c"}, "too many arguments"},
           {{"--frob", "a", "b"}, "unknown option: --frob"},
           {{"a", "b", "--exclude"}, "--exclude needs a pattern"},
           {{"a", "b", "--exclude-from"}, "--exclude-from needs a file"},
           {{"a", "b", "--list"}, "--list needs a format and a file"},
           {{"a", "b", "--list", "ndjson"}, "--list needs a file after its format"},
           {{"--list", "xml", "l", "a", "b"}, "not a list format (ndjson, csv or bulk): xml"},
           {{"--list", "bulk", "-", "a", "b"}, "--list bulk writes files, not standard output"},
           {{"--excluded", "a", "b"}, "unknown option: --excluded"},
           {{"--full-text", "--legacy", "a", "b"}, "--full-text does not go with --legacy"},
           {{"a", "--legacy", "b", "--full-text"}, "--full-text does not go with --legacy"},
       }) {
    const CommandLine command = ParseCommandLine(arguments);
    EXPECT_EQ(command.action, Action::kUsageError);
    EXPECT_EQ(command.error, error);
  }
}

// Neither needs both folders: {"--help"} has none and {"a", "--version"} has one, which would be
// wrong usage without the option.
TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(ParseCommandLine({"--help"}).action, Action::kHelp);
  EXPECT_EQ(ParseCommandLine({"a", "--version"}).action, Action::kVersion);
}

// The help's example links are spelt as the platform's pages write them; addresses keep
// their slashes.
TEST(HelpText, ExampleLinksTakeThePlatformsSeparator) {
  // Holds what must change, a link that starts with "./" and one with "../", beside slashes that
  // must stay: those of the https addresses and of "and/or".
  const std::string_view help =
      "./sub/a.txt where the page is\nin TEXT_FOLDER, else (../docs/sub/a.txt).\n"
      "--base https://example.org/docs gives\nhttps://example.org/docs/sub/a.txt; and/or\n";
  EXPECT_EQ(WithLinksSpeltBy(platform::kWindowsPathRules, help),
            ".\\sub\\a.txt where the page is\nin TEXT_FOLDER, else (..\\docs\\sub\\a.txt).\n"
            "--base https://example.org/docs gives\nhttps://example.org/docs/sub/a.txt; and/or\n");
  // The sample is already spelt with "/", so Posix rules have to give it back unchanged.
  EXPECT_EQ(WithLinksSpeltBy(platform::kPosixPathRules, help), help);
}

}  // namespace
}  // namespace brenfold::cli
