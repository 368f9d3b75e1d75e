// brenfold-cli as scripts use it: arguments in, lines, messages and exit status out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/temp_dir.h"

namespace brenfold {
namespace {

using testing::ReadFile;
using testing::TempDir;

// The status is -1 when no pipe could be made or a signal ended the child, and 127 when the child
// could not be set up or executed. The out text belongs to this run only under Output::kFile; the
// other two leave the stdout file as it was.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Where the found lines go.
enum class Output { kFile, kClosedPipe, kFullDisk };

// Runs brenfold-cli in `cwd` with a UTF-8 locale, standard error not a terminal.
CliRun RunCli(const TempDir& dir, const std::string& cwd, std::vector<std::string> arguments,
              Output output = Output::kFile) {
  const std::string out_path = dir / "stdout";
  const std::string err_path = dir / "stderr";
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {-1, {}, {}};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Failures leave through _exit, which skips the exit handlers and stdio buffers copied from
    // the test process; exit would run and flush them a second time.
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::close(pipe_ends[0]);  // nobody reads: a reader that went away
    // Writing to a pipe without readers raises SIGPIPE or fails with EPIPE. /dev/full opens
    // normally and then refuses written data with ENOSPC, so that error shows only once output is
    // flushed.
    if (output == Output::kClosedPipe) {
      ::dup2(pipe_ends[1], STDOUT_FILENO);
    } else if (!std::freopen(output == Output::kFullDisk ? "/dev/full" : out_path.c_str(), "w",
                             stdout)) {
      ::_exit(127);
    }
    if (!std::freopen(err_path.c_str(), "w", stderr)) ::_exit(127);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> argv{const_cast<char*>(BRENFOLD_CLI_PATH)};
    // Taken by reference because the pointers must lead into arguments itself, which lives until
    // execv replaces the process; pointers into loop copies would dangle.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(BRENFOLD_CLI_PATH, argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The files are read after waitpid, when the child has finished writing. WEXITSTATUS has a
  // meaning only after a normal exit, hence the -1 for a signal.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out_path), ReadFile(err_path)};
}

// Keeps only lines ended by a newline: "a\n\nb" gives "a" and "", and the unfinished "b" is
// dropped. A size check on the result therefore also requires the last newline.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Each test gets a new fixture and so a fresh folder. Six entries under t are found: A.TXT, b.txt,
// the two files in z, n.txt, and the folder old.txt itself, whose name matches too; c.doc and
// MSTEXT.HTM are not.
class BrenfoldCli : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    // The folder names sort against their listing order nowhere: each holds one entry.
    dir.Write("t/b.txt", "bee\r\n");
    dir.Write("t/z/2.txt", "");
    dir.Write("t/z/1.txt", "");
    dir.Write("t/A.TXT", "");
    dir.Write("t/c.doc", "");
    dir.Write("t/MSTEXT.HTM", "");
    dir.Write("t/old.txt/n.txt", "");
    dir.MakeFolder("out");
  }
};

TEST_F(BrenfoldCli, PrintsTheFoundFilesAndWritesThePage) {
  const CliRun run = RunCli(dir, dir.path(), {"t", "out"});  // relative to the current folder
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 6u);
  // Subfolders come in the file system's order; the folder's own entries, sorted, last.
  const std::vector<std::string> subfolders(lines.begin(), lines.begin() + 3);
  EXPECT_TRUE(subfolders == (std::vector<std::string>{"/z/1.txt", "/z/2.txt", "/old.txt/n.txt"}) ||
              subfolders == (std::vector<std::string>{"/old.txt/n.txt", "/z/1.txt", "/z/2.txt"}));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{"/A.TXT", "/b.txt", "/old.txt"}));
  const std::string page = ReadFile(dir / "out/mstext.htm");
  // The file holds "bee" plus CR and LF, hence 5Byte, and its line break becomes <br> in the
  // preview.
  EXPECT_NE(page.find("<a href=\"./b.txt\"> b.txt </a> -- size = 5Byte\r\n"
                      "<p class=\"prev\">\r\nbee<br>\r\n</p>\r\n"),
            std::string::npos);
}

TEST_F(BrenfoldCli, LegacyKeepsTheListingOrder) {
  const CliRun run = RunCli(dir, dir.path(), {"--legacy", dir / "t", dir / "out/"});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 6u);
  // A subfolder's own entry follows what was found inside it.
  const auto at = [&lines](const char* entry) {
    return std::find(lines.begin(), lines.end(), entry) - lines.begin();
  };
  EXPECT_LT(at("/old.txt/n.txt"), at("/old.txt"));
}

TEST_F(BrenfoldCli, ExitStatusAndMessageForEachOutcome) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string first_error_line;
  } cases[] = {
      {{"out", "out"}, 1, "TEXT File not Found."},
      {{"t", "missing"}, 2, "File output error."},
      {{"t"}, 64, "brenfold-cli: missing folder"},
      {{"--bogus", "t", "out"}, 64, "brenfold-cli: unknown option: --bogus"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(dir, dir.path(), c.arguments);
    EXPECT_EQ(run.status, c.status) << c.first_error_line;
    const std::vector<std::string> errors = Lines(run.err);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], c.first_error_line);
  }
  // The found files were printed before the output error.
  EXPECT_EQ(Lines(RunCli(dir, dir.path(), {"t", "missing"}).out).size(), 6u);
}

TEST_F(BrenfoldCli, AReaderThatStopsEarlyDoesNotStopThePageButAFullDiskIsReported) {
  for (int i = 0; i < 3000; ++i) dir.Write("t/many/f" + std::to_string(i) + ".txt", "");
  const CliRun closed = RunCli(dir, dir.path(), {"t", "out"}, Output::kClosedPipe);
  // A child killed by SIGPIPE would give -1, so 0 means it outlived the broken pipe.
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(closed.err, "");
  EXPECT_NE(ReadFile(dir / "out/mstext.htm").find("f2999.txt"), std::string::npos);

  // Otherwise the page from the first run would satisfy the last check even if the second run
  // wrote none.
  std::filesystem::remove(dir / "out/mstext.htm");
  const CliRun full = RunCli(dir, dir.path(), {"t", "out"}, Output::kFullDisk);
  EXPECT_EQ(full.status, 3);
  EXPECT_EQ(full.err, "brenfold-cli: standard output: No space left on device\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "out/mstext.htm"));
}

TEST_F(BrenfoldCli, HelpAndVersion) {
  const CliRun version = RunCli(dir, dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "brenfold-cli 1.3.0.0\n");
  const CliRun help = RunCli(dir, dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix test
  // and the rest of the help text is free to change.
  EXPECT_EQ(help.out.rfind("usage: brenfold-cli [--legacy] TEXT_FOLDER OUTPUT_FOLDER", 0), 0u);
}

}  // namespace
}  // namespace brenfold
