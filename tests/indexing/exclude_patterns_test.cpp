#include "indexing/exclude_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/exclude_cases.h"
#include "support/fake_file_system.h"
#include "support/recording_run.h"
#include "support/scan.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::Found;

ExcludePatterns PatternsOf(const std::vector<std::string>& lines, PatternNames names) {
  ExcludePatterns patterns(names);
  for (const std::string& line : lines) {
    std::string error;
    EXPECT_TRUE(patterns.AddLine(line, &error)) << error;
  }
  return patterns;
}

// The entry paths of a scan of /t with the patterns, below /t and sorted.
Found KeptBy(const Variant& variant, FakeFileSystem& file_system, const ExcludePatterns& patterns,
             unsigned threads = 1, testing::RecordingRun* run = nullptr) {
  Core core(variant, file_system);
  core.threads(threads).set_exclude(&patterns);
  Found found;
  testing::FindTextFiles(core, "/t", "", found, run, run);
  for (std::string& path : found) path.erase(0, 1);
  std::sort(found.begin(), found.end());
  return found;
}

TEST(ExcludePatterns, LeaveOutWhatGitignoreRulesLeaveOutOnEveryThreadCount) {
  FakeFileSystem file_system;
  for (const std::string& path : testing::kExcludeTree) file_system.AddFile("/t/" + path);
  const CodePage utf8("UTF-8");
  for (const testing::ExcludeCase& row : testing::kExcludeCases) {
    const ExcludePatterns patterns = PatternsOf(row.patterns, {utf8});
    for (const unsigned threads : {1u, 4u}) {
      for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
        // The files of the tree; the folder old.txt, when kept, is found too.
        Found kept = KeptBy(*variant, file_system, patterns, threads);
        std::erase(kept, "old.txt");
        EXPECT_EQ(kept, row.kept) << ::testing::PrintToString(row.patterns) << " on " << threads
                                  << " threads, " << variant->program_name;
      }
    }
  }
}

// An excluded folder is not even opened: one that cannot be listed tells of no gap.
TEST(ExcludePatterns, AnExcludedFolderIsNeverListed) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/a.txt");
  file_system.AddFile("/t/big/1.txt");
  file_system.AddFile("/t/big/more/2.txt");
  file_system.AddUnreadableFolder("/t/locked");
  const CodePage utf8("UTF-8");
  testing::RecordingRun run;
  EXPECT_EQ(KeptBy(kBrenfold, file_system, PatternsOf({"big/", "/locked"}, {utf8}), 1, &run),
            Found{"a.txt"});
  EXPECT_TRUE(run.gap_lines.empty());
  EXPECT_EQ(file_system.folders_read, 1);
}

std::string AsciiUpperCase(std::string_view utf8) {
  std::string folded(utf8);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

// Where the file system sets letter case aside, so do the patterns: in names, in bracket
// expressions and ranges, and in the classes of upper and lower case letters.
TEST(ExcludePatterns, LetterCaseAsideWhereTheFileSystemSetsItAside) {
  FakeFileSystem file_system;
  for (const char* path : {"/t/Doc/A.txt", "/t/doc2/b.TXT", "/t/c.Txt", "/t/keep.txt"}) {
    file_system.AddFile(path);
  }
  const CodePage utf8("UTF-8");
  const struct {
    std::vector<std::string> patterns;
    Found kept_ignoring_case;
    Found kept_minding_case;
  } rows[] = {
      {{"DOC/"},
       {"c.Txt", "doc2/b.TXT", "keep.txt"},
       {"Doc/A.txt", "c.Txt", "doc2/b.TXT", "keep.txt"}},
      {{"[a-c].txt", "*/[[:upper:]].TXT"},
       {"keep.txt"},
       {"Doc/A.txt", "c.Txt", "doc2/b.TXT", "keep.txt"}},
      {{"*.TXT", "!KEEP.*"}, {"keep.txt"}, {"Doc/A.txt", "c.Txt", "keep.txt"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(
        KeptBy(kBrenfold, file_system, PatternsOf(row.patterns, {utf8, false, AsciiUpperCase})),
        row.kept_ignoring_case)
        << ::testing::PrintToString(row.patterns);
    EXPECT_EQ(KeptBy(kBrenfold, file_system, PatternsOf(row.patterns, {utf8})),
              row.kept_minding_case)
        << ::testing::PrintToString(row.patterns);
  }
}

// Names are matched as the page reads them: brenfold's name that is not UTF-8 in the
// locale's character set, brenfold-legacy's names always in it; '?' is one character.
TEST(ExcludePatterns, NamesAreMatchedAsThePageReadsThem) {
  FakeFileSystem file_system;
  const std::string latin1_name = "\xE9t\xE9.txt";                 // été.txt in ISO-8859-1
  const std::string utf8_folder_file = "\xC3\xA9t\xC3\xA9/a.txt";  // été/a.txt in UTF-8
  for (const std::string& path : {latin1_name, utf8_folder_file, std::string("b.txt")}) {
    file_system.AddFile("/t/" + path);
  }
  const CodePage latin1("ISO-8859-1");
  const struct {
    std::string pattern;
    Found kept_by_brenfold;
    Found kept_by_legacy;  // which reads the UTF-8 folder as ISO-8859-1 text
  } rows[] = {
      {"été.txt", {"b.txt", utf8_folder_file}, {"b.txt", utf8_folder_file}},
      {"?t?.*", {"b.txt", utf8_folder_file}, {"b.txt", utf8_folder_file}},
      {"/été/", {"b.txt", latin1_name}, {"b.txt", utf8_folder_file, latin1_name}},
      {"/Ã©tÃ©/", {"b.txt", utf8_folder_file, latin1_name}, {"b.txt", latin1_name}},
  };
  for (const auto& row : rows) {
    for (const bool legacy : {false, true}) {
      const ExcludePatterns patterns = PatternsOf({row.pattern}, {latin1, legacy});
      Core core(legacy ? kBrenfoldLegacy : kBrenfold, file_system, "ISO-8859-1", "en_US.UTF-8");
      core.set_exclude(&patterns);
      Found found;
      testing::FindTextFiles(core, "/t", "", found);
      for (std::string& path : found) path.erase(0, 1);
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, legacy ? row.kept_by_legacy : row.kept_by_brenfold)
          << row.pattern << (legacy ? ", legacy" : "");
    }
  }
}

TEST(ExcludePatterns, BadPatternsAreNamedWithWhatIsWrong) {
  const CodePage utf8("UTF-8");
  for (const std::string pattern : {"[abc", "a\\", "!", "/", "!/", "[[:nope:]]", "x\xFF"}) {
    ExcludePatterns patterns({utf8});
    std::string error;
    EXPECT_FALSE(patterns.AddLine(pattern, &error)) << pattern;
    EXPECT_NE(error.find("bad pattern " + pattern + ": "), std::string::npos) << error;
    EXPECT_TRUE(patterns.empty());
  }
  // Blank lines and comments add nothing.
  ExcludePatterns patterns({utf8});
  std::string error;
  for (const char* line : {"", "   ", "# a comment"}) EXPECT_TRUE(patterns.AddLine(line, &error));
  EXPECT_TRUE(patterns.empty());
}

}  // namespace
}  // namespace brenfold
