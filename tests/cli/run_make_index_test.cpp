// What brenfold-cli does when something throws part way: the real page file beneath, an
// exception put in where the scan or the page writer calls the file system.
#include "cli/run_make_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include "cli/terminal_window.h"
#include "platform/code_page.h"
#include "support/fake_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/stream_files.h"
#include "support/temp_dir.h"

namespace brenfold::cli {
namespace {

using testing::Drain;
using testing::ForwardingFileSystem;
using testing::NamesIn;
using testing::ReadFile;
using testing::StreamFiles;
using testing::TempDir;

enum class Where { kScan, kPageWrite };

TEST(RunMakeIndex, AnExceptionEndsTheRunWithAMessageStatusTwoAndTheOldPage) {
  const struct {
    const char* name;
    Where where;
    std::function<void()> thrown;
    const char* message;
  } cases[] = {
      {"out of memory writing", Where::kPageWrite, [] { throw std::bad_alloc(); },
       "brenfold-cli: std::bad_alloc\n"},
      {"out of memory scanning", Where::kScan, [] { throw std::bad_alloc(); },
       "brenfold-cli: std::bad_alloc\n"},
      {"another error", Where::kPageWrite, [] { throw std::runtime_error("broken"); },
       "brenfold-cli: broken\n"},
      {"not even an exception", Where::kPageWrite, [] { throw 42; },
       "brenfold-cli: unknown error\n"},
  };
  for (const platform::TemporaryFiles way :
       {platform::TemporaryFiles::kUnnamedWherePossible, platform::TemporaryFiles::kNamed}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (way == platform::TemporaryFiles::kNamed ? ", named" : ", unnamed"));
      TempDir dir;
      for (int i = 0; i < 20; ++i) dir.Write("t/f" + std::to_string(i) + ".txt", "text\n");
      dir.Write("out/mstext.htm", "old page");
      // The native file system, with the exception thrown from a listing or from the
      // page's first write: part of the page is on the disk then.
      ForwardingFileSystem file_system(platform::MakeNativeFileSystem(way));
      if (c.where == Where::kScan)
        file_system.before_listing = [&c](const std::string&) { c.thrown(); };
      file_system.after_write = [&c](std::size_t) { c.thrown(); };
      CommandLine command;
      command.action = CommandLine::Action::kMakeIndex;
      command.text_folder = dir / "t";
      command.output_folder = dir / "out";
      StreamFiles streams;
      ASSERT_TRUE(streams.ok());
      std::FILE* out = streams.out;
      std::FILE* err = streams.err;
      EXPECT_EQ(RunMakeIndex(command, file_system, out, err), kExitOutputError);
      EXPECT_EQ(Drain(err), c.message);
      const std::string found = Drain(out);
      // The found files were printed before the page was begun.
      EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), c.where == Where::kScan ? 0 : 20);
      EXPECT_EQ(ReadFile(dir / "out/mstext.htm"), "old page");
      EXPECT_EQ(NamesIn(dir / "out"), std::vector<std::string>{"mstext.htm"});
    }
  }
}

// Folders that could not be listed and files that could not be read are named on standard
// error, 20 at most and then how many more, and the page is written all the same.
TEST(RunMakeIndex, NamesWhatItCouldNotListOrReadUpToTwentyAndCountsTheRest) {
  // Paths spelt as the platform spells them, as brenfold-cli takes them.
  const std::string t = std::string(1, platform::kNativePathRules.separator) + "t";
  const auto in_t = [&t](const std::string& name) {
    return t + platform::kNativePathRules.separator + name;
  };
  for (const int unreadable : {2, 20, 26}) {
    SCOPED_TRACE(unreadable);
    testing::FakeFileSystem fs(platform::kNativePathRules);
    fs.AddFile(in_t("a.txt"), "a\n");
    fs.AddUnreadableFolder(in_t("closed"));
    for (int i = 1; i < unreadable; ++i) {
      fs.AddUnreadableFile(in_t("s" + std::to_string(10 + i) + ".txt"), "secret\n");
    }
    fs.AddFolder(std::string(1, platform::kNativePathRules.separator) + "out");
    CommandLine command;
    command.action = CommandLine::Action::kMakeIndex;
    command.text_folder = t;
    command.output_folder = std::string(1, platform::kNativePathRules.separator) + "out";
    command.threads = 4;
    testing::StreamFiles streams;
    ASSERT_TRUE(streams.ok());
    EXPECT_EQ(RunMakeIndex(command, fs, streams.out, streams.err), kExitWritten);
    std::string expected = "brenfold-cli: cannot list " + in_t("closed") + ": Permission denied\n";
    for (int i = 1; i < std::min(unreadable, 20); ++i) {
      expected += "brenfold-cli: cannot read " + in_t("s" + std::to_string(10 + i) + ".txt") +
                  ": Permission denied\n";
    }
    if (unreadable > 20) {
      expected += "brenfold-cli: " + std::to_string(unreadable - 20) +
                  " more folders or files could not be listed or read\n";
    }
    EXPECT_EQ(Drain(streams.err), expected);
    const std::string found = Drain(streams.out);
    EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), unreadable);
    ASSERT_EQ(fs.committed.size(), 1u);
    EXPECT_NE(fs.committed.begin()->second.find("a.txt </a>"), std::string::npos);
  }
}

// A page that cannot be written is named, as the output folder was given and with the page's
// name, on one line with the system's reason.
TEST(RunMakeIndex, APageNotWrittenIsNamedWithTheSystemsReason) {
  const char separator = platform::kNativePathRules.separator;
  const std::string t = std::string(1, separator) + "t";
  const std::string out = std::string(1, separator) + "out";
  const std::string page = out + separator + "mstext.htm";
  const struct {
    std::string output_folder;
    bool page_is_a_folder;
    long fail_writes_after;
    std::string reason;
  } cases[] = {
      {std::string(1, separator) + "missing", false, -1, "No such file or directory"},
      {out + separator, true, -1, "Is a directory"},
      {out, false, 10, "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    testing::FakeFileSystem fs(platform::kNativePathRules);
    fs.AddFile(t + separator + "a.txt", "a\n");
    fs.AddFolder(out);
    if (c.page_is_a_folder) fs.AddFolder(page);
    fs.fail_writes_after = c.fail_writes_after;
    CommandLine command;
    command.action = CommandLine::Action::kMakeIndex;
    command.text_folder = t;
    command.output_folder = c.output_folder;
    testing::StreamFiles streams;
    ASSERT_TRUE(streams.ok());
    EXPECT_EQ(RunMakeIndex(command, fs, streams.out, streams.err), kExitOutputError);
    const std::string folder =
        c.output_folder.ends_with(separator) ? c.output_folder : c.output_folder + separator;
    EXPECT_EQ(Drain(streams.err), "brenfold-cli: File output error.\nbrenfold-cli: cannot write " +
                                      folder + "mstext.htm: " + c.reason + "\n");
    EXPECT_TRUE(fs.committed.empty());
  }
}

// On a terminal a name's control characters show as '?', as the found lines show them.
TEST(GapLines, NamesShowOnATerminalAsFoundLinesDo) {
  const CodePage code_page("UTF-8");
  for (const bool on_terminal : {false, true}) {
    testing::StreamFiles streams;
    ASSERT_TRUE(streams.ok());
    TerminalWindow gaps("in", "out", kBrenfold, code_page, code_page, streams.out, streams.err, {},
                        on_terminal);
    gaps.FileNotRead(
        "/t/a\x1b[2Jb\n\xC3\xA9\x9B"
        "2J.txt",
        "Permission denied");
    gaps.FinishGaps();
    EXPECT_EQ(Drain(streams.err),
              on_terminal
                  ? "brenfold-cli: cannot read /t/a?[2Jb?\xC3\xA9?2J.txt: Permission denied\n"
                  : "brenfold-cli: cannot read /t/a\x1b[2Jb\n\xC3\xA9\x9B"
                    "2J.txt: Permission denied\n");
  }
}

// A path in the locale's own character set is named as the found lines name it.
TEST(GapLines, NamesInTheLocalesOwnCharacterSetAreTheirCharactersThere) {
  const CodePage code_page("ISO-8859-1");
  testing::StreamFiles streams;
  ASSERT_TRUE(streams.ok());
  TerminalWindow gaps("in", "out", kBrenfold, code_page, code_page, streams.out, streams.err);
  gaps.FileNotRead("/t/caf\xE9.txt", "Permission denied");
  gaps.FinishGaps();
  EXPECT_EQ(Drain(streams.err), "brenfold-cli: cannot read /t/caf\xE9.txt: Permission denied\n");
}

// brenfold-legacy's paths are code page bytes, named in the character set standard error
// takes; an entry that nothing reaches is named too.
TEST(GapLines, LegacyPathsInTheCharacterSetOfStandardErrorAndUnreachableEntries) {
  const CodePage code_page("windows-1252");
  const CodePage output_code_page("UTF-8");
  testing::StreamFiles streams;
  ASSERT_TRUE(streams.ok());
  TerminalWindow gaps("in", "out", kBrenfoldLegacy, code_page, output_code_page, streams.out,
                      streams.err);
  gaps.FileNotRead("C:\\t\\caf\xE9.txt", "Access is denied.");
  gaps.EntryUnreachable("C:\\t\\sub?");
  gaps.FinishGaps();
  EXPECT_EQ(Drain(streams.err),
            "brenfold-cli: cannot read C:\\t\\caf\xC3\xA9.txt: Access is denied.\n"
            "brenfold-cli: cannot reach C:\\t\\sub?: its name does not fit the code page, and "
            "the volume keeps no short names\n");
}

}  // namespace
}  // namespace brenfold::cli
