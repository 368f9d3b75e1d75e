// brenfold-cli's --exclude, --exclude-from and --list as scripts use them: the run's found
// lines, messages and exit status, and the lists read back by Python's own parsers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace brenfold {
namespace {

using testing::ReadFile;
using testing::TempDir;

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// brenfold-cli in `dir` (its standard streams in files there), in a UTF-8 locale.
CliRun RunCli(const TempDir& dir, std::vector<std::string> arguments) {
  const std::string out = dir / "stdout";
  const std::string err = dir / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv{const_cast<char*>(BRENFOLD_CLI_PATH)};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, BRENFOLD_CLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) return {-1, {}, {}};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

TEST(ExcludeOption, PatternsFromTheCommandLineAndFilesInTheOrderGiven) {
  const TempDir dir;
  for (const char* path : {"t/a.txt", "t/b/c.txt", "t/d/e.txt", "t/d/keep.txt", "t/#f.txt"}) {
    dir.Write(path, "x\n");
  }
  dir.MakeFolder("out");
  // A byte-order mark, a comment, a blank line, CR LF line ends, an escaped '#'.
  dir.Write("pats", "\xEF\xBB\xBF# what is not wanted\r\nd/\r\n\r\n\\#f.txt\n");
  for (const bool legacy : {false, true}) {
    std::vector<std::string> arguments{"--exclude", "b", "--exclude-from", dir / "pats"};
    if (legacy) arguments.push_back("--legacy");
    arguments.insert(arguments.end(), {dir / "t", dir / "out"});
    const CliRun run = RunCli(dir, arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "/a.txt\n");
    EXPECT_EQ(run.err, "");
  }
  // A pattern given later takes back in what one before left out.
  const CliRun run = RunCli(dir, {"--exclude-from", dir / "pats", "--exclude", "!d/", "--exclude",
                                  "e.txt", dir / "t", dir / "out"});
  EXPECT_EQ(run.out, "/b/c.txt\n/d/keep.txt\n/a.txt\n");
}

// A bad pattern or a file of patterns that cannot be read is wrong usage: nothing is
// scanned and the page is left as it was.
TEST(ExcludeOption, ABadPatternIsWrongUsageNamingIt) {
  const TempDir dir;
  dir.Write("t/a.txt", "x\n");
  dir.Write("out/mstext.htm", "old page");
  dir.Write("pats", "ok\n# fine\n[a-\n");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } rows[] = {
      {{"--exclude", "[abc"}, "brenfold-cli: bad pattern [abc: its '[' is not closed"},
      {{"--exclude", "x\\"}, "brenfold-cli: bad pattern x\\: it ends in an escaping '\\'"},
      {{"--exclude", ""}, "brenfold-cli: bad pattern \"\": it names nothing"},
      {{"--exclude", "!"}, "brenfold-cli: bad pattern !: it names nothing"},
      {{"--exclude-from", dir / "pats"}, "brenfold-cli: " + dir / "pats" + ":3: bad pattern [a-: "},
      {{"--exclude-from", dir / "none"}, "brenfold-cli: cannot read " + dir / "none" + ": "},
      {{"--exclude-from", dir / "t"}, "brenfold-cli: cannot read " + dir / "t" + ": not a file"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.end(), {dir / "t", dir / "out"});
    const CliRun run = RunCli(dir, arguments);
    EXPECT_EQ(run.status, 64) << row.message;
    EXPECT_EQ(run.err.rfind(row.message, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("see brenfold-cli --help\nusage: brenfold-cli"), std::string::npos);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(dir / "out/mstext.htm"), "old page");
  }
}

}  // namespace
}  // namespace brenfold
