// brenfold-cli's --threads: how it is read, and that any number gives the same output.
#include <gtest/gtest.h>

#include <cstdio>

#include "cli/command_line.h"
#include "cli/run_make_index.h"
#include "support/stream_files.h"
#include "support/temp_dir.h"

namespace brenfold::cli {
namespace {

using testing::Drain;
using testing::ReadFile;
using testing::StreamFiles;
using testing::TempDir;

TEST(ThreadsOption, ReadsACountFromOneTo1024) {
  // The rows sit on both sides of each limit: 1 and 1024 pass, 0 and 1025 do not. A typed 0 is
  // refused although the field itself uses 0 when no count was given.
  const struct {
    std::vector<std::string> arguments;
    unsigned threads;  // 0: a usage error
  } cases[] = {
      {{"in", "out"}, 0},
      {{"--threads", "1", "in", "out"}, 1},
      {{"in", "--threads", "16", "out"}, 16},
      {{"--threads=1024", "in", "out"}, 1024},
      {{"--threads", "0", "in", "out"}, 0},
      {{"--threads", "1025", "in", "out"}, 0},
      {{"--threads", "-2", "in", "out"}, 0},
      {{"--threads", "4x", "in", "out"}, 0},
      {{"--threads=", "in", "out"}, 0},
      {{"in", "out", "--threads"}, 0},
  };
  for (const auto& c : cases) {
    const CommandLine command = ParseCommandLine(c.arguments);
    // Only the row without --threads has two arguments, and its 0 is the default, not an error. A
    // new error row with two arguments would be taken for it.
    const bool plain = c.arguments.size() == 2;
    if (c.threads == 0 && !plain) {
      EXPECT_EQ(command.action, CommandLine::Action::kUsageError) << c.arguments[1];
      EXPECT_FALSE(command.error.empty());
      continue;
    }
    EXPECT_EQ(command.action, CommandLine::Action::kMakeIndex);
    EXPECT_EQ(command.threads, c.threads);  // 0: the machine's own count
    EXPECT_EQ(command.text_folder, "in");
    EXPECT_EQ(command.output_folder, "out");
  }
  // After "--" it is a folder.
  EXPECT_EQ(ParseCommandLine({"--", "--threads", "out"}).text_folder, "--threads");
}

TEST(ThreadsOption, TheFoundLinesAndThePageAreTheSameForAnyCount) {
  TempDir dir;
  for (int i = 0; i < 200; ++i) {
    // 13 and 3 share no factor, so the 200 files spread over 39 folders: 27 goes to d1/e0/f27.txt.
    // Every fourth file is .htm, such as d8/e2/f8.htm.
    dir.Write("t/d" + std::to_string(i % 13) + "/e" + std::to_string(i % 3) + "/f" +
                  std::to_string(i) + (i % 4 ? ".txt" : ".htm"),
              "line " + std::to_string(i) + "\r\nmore\r\n");
  }
  dir.MakeFolder("out");
  const auto file_system = platform::MakeNativeFileSystem();
  std::string first_out;
  std::string first_page;
  // The count of 1 must come first, because the later runs are compared with what it stored.
  for (unsigned threads : {1u, 2u, 8u, 0u}) {
    CommandLine command;
    command.action = CommandLine::Action::kMakeIndex;
    command.text_folder = dir / "t";
    command.output_folder = dir / "out";
    command.threads = threads;
    StreamFiles streams;
    ASSERT_TRUE(streams.ok());
    std::FILE* out = streams.out;
    std::FILE* err = streams.err;
    EXPECT_EQ(RunMakeIndex(command, *file_system, out, err), kExitWritten);
    const std::string printed = Drain(out);
    EXPECT_EQ(Drain(err), "");
    // Each run writes to this same path, so the page is read before the next run starts.
    const std::string page = ReadFile(dir / "out/mstext.htm");
    if (threads == 1) {
      first_out = printed;
      first_page = page;
      // Pins the reference to one line per file, as two empty outputs would also compare equal.
      EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 200);
    } else {
      EXPECT_EQ(printed, first_out) << threads;
      EXPECT_TRUE(page == first_page) << threads;
    }
  }
}

}  // namespace
}  // namespace brenfold::cli
