// brenfold-cli as scripts use it: arguments in, lines, messages and exit status out.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "cli/cli_run_posix.h"
#include "cli/command_line.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using testing::CliRun;
using testing::HoldToProcesses;
using testing::kProgramNotReachable;
using testing::LimitNotHeld;
using testing::Locale;
using testing::NamesIn;
using testing::Output;
using testing::ReadFile;
using testing::RunCli;
using testing::TempDir;

// Runs brenfold-cli in `dir` in `locale` with standard output and error on one
// pseudo-terminal, as a person at a terminal runs it: its exit status and all it showed
// there (LF as the terminal's CR LF), or status -1 where no pseudo-terminal can be had.
CliRun RunOnTerminal(const TempDir& dir, const char* locale, std::vector<std::string> arguments) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    if (master >= 0) ::close(master);
    return {-1, {}, {}};
  }
  const std::string terminal = ::ptsname(master);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int slave = ::open(terminal.c_str(), O_RDWR);
    if (slave < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    ::setenv("LC_ALL", locale, 1);
    std::vector<char*> argv{const_cast<char*>(BRENFOLD_CLI_PATH)};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(BRENFOLD_CLI_PATH, argv.data());
    ::_exit(127);
  }
  // Read until the last holder of the terminal's other side has closed it (EIO).
  std::string shown;
  char buffer[4096];
  for (ssize_t count; (count = ::read(master, buffer, sizeof buffer)) != 0;) {
    if (count < 0) {
      if (errno == EINTR) continue;
      break;
    }
    shown.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, shown, {}};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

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
  EXPECT_NE(page.find("<a href=\"../t/b.txt\"> b.txt </a> -- size = 5Byte\r\n"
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

// Every message after the program's name; a page it cannot write named with the system's
// reason on the same line.
TEST_F(BrenfoldCli, ExitStatusAndMessageForEachOutcome) {
  const std::string usage = std::string(cli::kUsage) + "\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } cases[] = {
      {{"out", "out"}, 1, "brenfold-cli: TEXT File not Found.\n"},
      {{"t", "missing"},
       2,
       "brenfold-cli: File output error.\n"
       "brenfold-cli: cannot write missing/mstext.htm: No such file or directory\n"},
      {{"t", "t/b.txt/"},
       2,
       "brenfold-cli: File output error.\n"
       "brenfold-cli: cannot write t/b.txt/mstext.htm: Not a directory\n"},
      {{},
       64,
       "brenfold-cli: missing TEXT_FOLDER and OUTPUT_FOLDER; see brenfold-cli --help\n" + usage},
      {{"t"}, 64, "brenfold-cli: missing OUTPUT_FOLDER; see brenfold-cli --help\n" + usage},
      {{"t", "out", "x"},
       64,
       "brenfold-cli: too many arguments; see brenfold-cli --help\n" + usage},
      {{"--bogus", "t", "out"},
       64,
       "brenfold-cli: unknown option: --bogus; see brenfold-cli --help\n" + usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CliRun run = RunCli(dir, dir.path(), c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
  // The found files were printed before the output error.
  EXPECT_EQ(Lines(RunCli(dir, dir.path(), {"t", "missing"}).out).size(), 6u);
}

TEST_F(BrenfoldCli, AReaderThatStopsEarlyDoesNotStopThePageButAFullDiskIsReported) {
  for (int i = 0; i < 3000; ++i) dir.Write("t/many/f" + std::to_string(i) + ".txt", "");
  const CliRun closed = RunCli(dir, dir.path(), {"t", "out"}, Output::kClosedPipe);
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(closed.err, "");
  EXPECT_NE(ReadFile(dir / "out/mstext.htm").find("f2999.txt"), std::string::npos);

  std::filesystem::remove(dir / "out/mstext.htm");
  const CliRun full = RunCli(dir, dir.path(), {"t", "out"}, Output::kFullDisk);
  EXPECT_EQ(full.status, 3);
  EXPECT_EQ(full.err, "brenfold-cli: cannot write standard output: No space left on device\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "out/mstext.htm"));
}

// Few open files and many threads give the page and the found files of one thread under no
// limit, or fail as a whole, saying why, with the old page kept: never a page whose
// entries show size 0 for want of a file.
TEST(BrenfoldCliOpenFiles, FewOpenFilesAndManyThreadsGiveTheSamePageOrFailAsAWhole) {
  TempDir dir;
  for (int i = 0; i < 3000; ++i) {
    dir.Write("t/many/f" + std::to_string(i) + ".txt", "line " + std::to_string(i) + "\n");
  }
  std::string deep = "t";
  for (int level = 0; level < 100; ++level) deep += "/d" + std::to_string(level);
  dir.Write(deep + "/deep.txt", "deep\n");
  dir.MakeFolder("one");
  dir.MakeFolder("out");
  const CliRun one = RunCli(dir, dir.path(), {"--threads", "1", "t", "one"});
  ASSERT_EQ(one.status, 0);
  const std::string one_page = ReadFile(dir / "one/mstext.htm");
  ASSERT_EQ(Lines(one.out).size(), 3001u);

  for (rlim_t open_files : {16, 32, 64, 1024}) {
    for (const char* threads : {"1", "", "64", "1024"}) {
      SCOPED_TRACE("ulimit -n " + std::to_string(open_files) + ", --threads " + threads);
      dir.Write("out/mstext.htm", "the old page");
      std::vector<std::string> arguments{"t", "out"};
      if (*threads != '\0') arguments.insert(arguments.begin(), {"--threads", threads});
      const CliRun run = RunCli(dir, dir.path(), arguments, Output::kFile, {}, open_files);
      if (run.status == 0) {
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out == one.out);
        EXPECT_TRUE(ReadFile(dir / "out/mstext.htm") == one_page);
      } else {
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("brenfold-cli: File output error.\nbrenfold-cli: cannot "),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(": Too many open files\n"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(dir / "out/mstext.htm"), "the old page");
      }
    }
  }
}

// A folder it may not list and a file it may not read are named with the system's reason;
// the page is written and the status is 0.
TEST(BrenfoldCliGaps, NamesWhatItMayNotListOrRead) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "run as root, which chmod 000 does not keep out; the fake file system's "
                    "tests (Gaps.*, RunMakeIndex.Names*) cover the same";
  }
  TempDir dir;
  dir.Write("t/open.txt", "open\n");
  dir.Write("t/closed/inner.txt", "inner\n");
  dir.Write("t/secret.txt", "secret\n");
  dir.MakeFolder("out");
  ASSERT_EQ(::chmod((dir / "t/closed").c_str(), 0), 0);
  ASSERT_EQ(::chmod((dir / "t/secret.txt").c_str(), 0), 0);
  const CliRun run = RunCli(dir, dir.path(), {"t", "out"});
  ::chmod((dir / "t/closed").c_str(), 0700);
  ::chmod((dir / "t/secret.txt").c_str(), 0600);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "brenfold-cli: cannot list t/closed: Permission denied\n"
            "brenfold-cli: cannot read t/secret.txt: Permission denied\n");
  EXPECT_EQ(run.out, "/open.txt\n/secret.txt\n");
  EXPECT_NE(ReadFile(dir / "out/mstext.htm").find("secret.txt </a> -- size = 7Byte"),
            std::string::npos);
}

// Where its user may start few threads or none (prlimit --nproc 1 or 2), a run goes on with
// the threads it can start, down to its own alone: the found files and the page of
// --threads 1, in either form.
TEST(FewThreads, BrenfoldCliWritesThePageOfOneThread) {
  TempDir dir;
  for (int i = 0; i < 300; ++i) {
    dir.Write("t/d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt",
              "line " + std::to_string(i) + "\n");
  }
  dir.MakeFolder("one");
  dir.MakeFolder("out");
  for (const char* form : {"", "--searchable"}) {
    const auto arguments = [form](const char* threads, const char* output_folder) {
      std::vector<std::string> list;
      if (*form != '\0') list.emplace_back(form);
      if (*threads != '\0') list.insert(list.end(), {"--threads", threads});
      list.insert(list.end(), {"t", output_folder});
      return list;
    };
    const CliRun one = RunCli(dir, dir.path(), arguments("1", "one"));
    ASSERT_EQ(one.status, 0) << one.err;
    const std::string one_page = ReadFile(dir / "one/mstext.htm");
    for (const rlim_t processes : {1, 2}) {
      for (const char* threads : {"", "2", "64"}) {
        SCOPED_TRACE(std::string(*form != '\0' ? form : "classic") + ", prlimit --nproc " +
                     std::to_string(processes) + ", --threads " + threads);
        dir.Write("out/mstext.htm", "the old page");
        const CliRun run =
            RunCli(dir, dir.path(), arguments(threads, "out"), Output::kFile, {}, 0, processes);
        if (const auto why = LimitNotHeld(run.status)) GTEST_SKIP() << *why;
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out == one.out);
        EXPECT_TRUE(ReadFile(dir / "out/mstext.htm") == one_page);
      }
    }
  }
}

#ifdef BRENFOLD_WINDOW_DRIVER_PATH
// The window where its user may start but a few threads (prlimit --nproc 3: the one that
// takes stop signals and one more): the run gets none, and the window, repainted as the
// run goes on, writes the page of one thread.
TEST(FewThreads, TheWindowStaysPaintedAndWritesThePageOfOneThread) {
  TempDir dir;
  // Long enough a run for the window to be repainted during it.
  for (int i = 0; i < 20'000; ++i) {
    dir.Write("t/d" + std::to_string(i % 100) + "/f" + std::to_string(i) + ".txt", "line\n");
  }
  dir.MakeFolder("one");
  dir.MakeFolder("out");
  ASSERT_EQ(RunCli(dir, dir.path(), {"--threads", "1", "t", "one"}).status, 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The toolkit's own folder in the test's, not a shared one in /tmp.
  const std::string runtime = dir.MakeFolder("runtime");
  ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const CliRun run =
      RunCli(dir, dir.path(), {"t", "out"}, Output::kFile, {}, 0, 3, BRENFOLD_WINDOW_DRIVER_PATH);
  if (const auto why = LimitNotHeld(run.status)) GTEST_SKIP() << *why;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadFile(dir / "out/mstext.htm") == ReadFile(dir / "one/mstext.htm"));
}
#endif

TEST_F(BrenfoldCli, HelpAndVersion) {
  const CliRun version = RunCli(dir, dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "brenfold-cli 1.3.0.0\n");
  const CliRun help = RunCli(dir, dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: brenfold-cli [--legacy] [--searchable] [--full-text] "
                           "[--update] [--watch] [-0] [--threads N] "
                           "[--base HREF] [--exclude PATTERN]... [--exclude-from FILE]... "
                           "[--list FORMAT FILE] TEXT_FOLDER OUTPUT_FOLDER",
                           0),
            0u);
  for (const char* option : {"-0, --null", "--base HREF", "--exclude PATTERN",
                             "--exclude-from FILE", "--update", "--full-text", "--watch"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

TEST_F(BrenfoldCli, LinksLeadFromTheOutputFolderOrStartWithTheGivenBase) {
  const struct {
    std::vector<std::string> arguments;
    const char* page;
    const char* link;
  } cases[] = {
      {{"t", "out"}, "out/mstext.htm", "../t/b.txt"},
      {{"t", "t/z"}, "t/z/mstext.htm", "../b.txt"},
      {{"t", "."}, "mstext.htm", "./t/b.txt"},
      {{"t", "t/."}, "t/mstext.htm", "./b.txt"},
      {{"--base", "https://example.org/t & co", "t", "out"},
       "out/mstext.htm",
       "https://example.org/t &amp; co/b.txt"},
      {{"--base=/srv/", "--legacy", "t", "t"}, "t/mstext.htm", "/srv/b.txt"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(dir, dir.path(), c.arguments);
    EXPECT_EQ(run.status, 0) << c.link;
    EXPECT_NE(ReadFile(dir / c.page).find(std::string("<a href=\"") + c.link + "\"> b.txt </a>"),
              std::string::npos)
        << c.link;
  }
}

TEST_F(BrenfoldCli, NullEndedLinesHoldNamesWithLineBreaks) {
  dir.Write("t/two\nlines.txt", "");
  const CliRun run = RunCli(dir, dir.path(), {"-0", "t", "out"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\0'), 7);
  EXPECT_NE(run.out.find(std::string("\0/two\nlines.txt\0", 16)), std::string::npos);
  EXPECT_EQ(run.out.back(), '\0');
}

std::vector<std::string> SortedItems(const std::string& text, char end) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(end, start)) != std::string::npos; start = at + 1) {
    items.push_back(text.substr(start, at - start));
  }
  std::sort(items.begin(), items.end());
  return items;
}

// The output of `command` run by the shell in `folder`, or nothing when it fails.
std::optional<std::string> ShellOutput(const TempDir& dir, const std::string& command) {
  const std::string output = dir / "shell_output";
  if (std::system(("cd '" + dir.path() + "' && (" + command + ") > '" + output + "' 2>/dev/null")
                      .c_str()) != 0) {
    return std::nullopt;
  }
  return ReadFile(output);
}

// The locale `source`.`charset` (named so), compiled into a folder of the test's own (which
// needs no root); false where localedef cannot make it.
bool MakeLocale(const TempDir& dir, const Locale& locale, const std::string& source,
                const std::string& charset) {
  return ShellOutput(dir, "mkdir -p '" + locale.path + "'; localedef -i " + source + " -f " +
                              charset + " '" + locale.path + "/" + locale.name + "'; LOCPATH='" +
                              locale.path + "' LC_ALL=" + locale.name + " locale charmap") ==
         charset + "\n";
}

TEST_F(BrenfoldCli, NullEndedNamesAreTheFileSystemsBytesInEveryLocale) {
  const std::string utf8 = "caf\xC3\xA9.txt";
  const std::string latin1 = "caf\xE9.txt";
  dir.Write("names/" + utf8, "");
  dir.Write("names/" + latin1, "");
  const Locale latin1_locale{"en_US.ISO-8859-1", dir / "locales"};
  const bool have_latin1 = MakeLocale(dir, latin1_locale, "en_US", "ISO-8859-1");
  for (const Locale& locale : {Locale{}, latin1_locale}) {
    SCOPED_TRACE(locale.name);
    if (!have_latin1 && !locale.path.empty()) continue;
    const CliRun run = RunCli(dir, dir.path(), {"-0", "names", "out"}, Output::kFile, locale);
    EXPECT_EQ(run.status, 0) << run.err;
    // Sorted as bytes: the UTF-8 name first.
    EXPECT_EQ(SortedItems(run.out, '\0'), (std::vector<std::string>{"/" + utf8, "/" + latin1}));
    // Each name finds its file.
    EXPECT_EQ(
        ShellOutput(dir, "xargs -0 -I{} stat --printf '%n\\n' names{} < stdout | LC_ALL=C sort"),
        "names/" + utf8 + "\nnames/" + latin1 + "\n");
    // Without -0 the lines are for people: in the locale's character set, so that in
    // ISO-8859-1 both names show as café, the UTF-8 one converted and the Latin-1 one, which
    // was made in that locale, as it is (as ls shows them).
    const CliRun lines = RunCli(dir, dir.path(), {"names", "out"}, Output::kFile, locale);
    EXPECT_EQ(SortedItems(lines.out, '\n'),
              locale.path.empty() ? (std::vector<std::string>{"/" + utf8, "/" + latin1})
                                  : (std::vector<std::string>{"/" + latin1, "/" + latin1}));
  }
  if (!have_latin1) GTEST_SKIP() << "no ISO-8859-1 locale could be made (localedef)";
}

// Names made in an EUC-JP locale (日本, a folder too) print and show in the page as their
// characters there, beside a UTF-8 one, and so does what could not be read; the links keep
// the bytes.
TEST_F(BrenfoldCli, NamesInTheLocalesOwnCharacterSetReadInIt) {
  const std::string euc = "\xC6\xFC\xCB\xDC";
  dir.Write("euc/" + euc + "/" + euc + ".txt", "");
  dir.Write("euc/\xE6\x97\xA5\xE6\x9C\xAC.htm", "");
  ASSERT_EQ(::symlink(("loop" + euc + ".txt").c_str(), (dir / ("euc/loop" + euc + ".txt")).c_str()),
            0);
  const Locale locale{"ja_JP.EUC-JP", dir / "locales"};
  if (!MakeLocale(dir, locale, "ja_JP", "EUC-JP")) {
    GTEST_SKIP() << "no EUC-JP locale could be made (localedef)";
  }
  const CliRun run = RunCli(dir, dir.path(), {"euc", "out"}, Output::kFile, locale);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines{"/" + euc + ".htm", "/" + euc + "/" + euc + ".txt",
                                 "/loop" + euc + ".txt"};
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(SortedItems(run.out, '\n'), lines);
  EXPECT_EQ(run.err.rfind("brenfold-cli: cannot read euc/loop" + euc + ".txt: ", 0), 0u) << run.err;
  EXPECT_NE(ReadFile(dir / "out/mstext.htm")
                .find("<a href=\"../euc/%C6%FC%CB%DC/%C6%FC%CB%DC.txt\"> " + euc + ".txt </a>"),
            std::string::npos);
}

// On a terminal, a name's byte that an 8-bit terminal takes for a C1 control (0x9B is CSI,
// which would clear the screen here) shows as '?' where it starts no character, in the
// found lines and in the lines of what could not be read; to a file it stays.
TEST_F(BrenfoldCli, OnATerminalC1BytesOfNamesShowAsQuestionMarks) {
  dir.Write(
      "c1/raw\x9B"
      "2J.txt",
      "");
  // A link to itself, which no one can read, not even root.
  ASSERT_EQ(::symlink("loop\x9B.txt", (dir / "c1/loop\x9B.txt").c_str()), 0);
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    const CliRun run = RunOnTerminal(dir, locale, {"c1", "out"});
    if (run.status == -1) GTEST_SKIP() << "no pseudo-terminal";
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find('\x9B'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("/raw?2J.txt\r\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("brenfold-cli: cannot read c1/loop?.txt: "), std::string::npos)
        << run.out;
    const CliRun to_file =
        RunCli(dir, dir.path(), {"c1", "out"}, Output::kFile, Locale{locale, {}});
    EXPECT_NE(to_file.out.find("/raw\x9B"
                               "2J.txt\n"),
              std::string::npos);
    EXPECT_NE(to_file.err.find("cannot read c1/loop\x9B.txt: "), std::string::npos);
  }
}

// The found lines are written a block at a time: the same lines in the same order to a file,
// to a pipe read to its end, and to /dev/null without a failure.
TEST_F(BrenfoldCli, TheSameFoundLinesToAFileAPipeAndTheNullDevice) {
  for (int i = 0; i < 3000; ++i) {
    dir.Write("t/many/a name long enough to fill blocks " + std::to_string(i) + ".htm", "");
  }
  const CliRun file = RunCli(dir, dir.path(), {"t", "out"});
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(Lines(file.out).size(), 3006u);
  const std::string cli = BRENFOLD_CLI_PATH;
  EXPECT_EQ(ShellOutput(dir, "LC_ALL=C.UTF-8 '" + cli + "' t out | cat"), file.out);
  EXPECT_EQ(ShellOutput(dir, "LC_ALL=C.UTF-8 '" + cli + "' t out > /dev/null"), "");
}

// The system call at which a traced program is stopped and sent a signal.
enum class StopAt { kPageWrite, kNamingThePage, kRenamingThePage };

struct StoppedRun {
  bool traceable = true;  // false where this machine lets no process be traced
  bool stopped = false;   // the system call was reached
  bool held = false;      // the thread that takes stop signals was held
  int status = 0;         // as waitpid() gives it
};

// The thread of `pid` that takes the stop signals: the one waiting in poll() on a signalfd;
// 0 where none is found.
pid_t SignalThreadOf(pid_t pid) {
  const std::string process = "/proc/" + std::to_string(pid);
  for (const auto& task : std::filesystem::directory_iterator(process + "/task")) {
    std::ifstream call(task.path() / "syscall");
    long nr = -1;
    std::string first_argument;
    if (!(call >> nr >> first_argument)) continue;
#ifdef SYS_poll
    if (nr == SYS_poll) nr = SYS_ppoll;
#endif
    if (nr != SYS_ppoll) continue;
    struct pollfd waited;
    std::ifstream memory(process + "/mem", std::ios::binary);
    memory.seekg(static_cast<std::streamoff>(std::stoull(first_argument, nullptr, 16)));
    if (!memory.read(reinterpret_cast<char*>(&waited), sizeof waited)) continue;
    char target[64];
    const std::string link = process + "/fd/" + std::to_string(waited.fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length > 0 &&
        std::string_view(target, static_cast<std::size_t>(length)) == "anon_inode:[signalfd]") {
      return static_cast<pid_t>(std::stol(task.path().filename().string()));
    }
  }
  return 0;
}

bool IsStopPoint(pid_t pid, const struct __ptrace_syscall_info& info, StopAt stop_at,
                 const std::string& output_folder) {
  const auto nr = static_cast<long>(info.entry.nr);
  switch (stop_at) {
    case StopAt::kPageWrite: {
      if (nr != SYS_write) return false;
      // The page file is the one open in the output folder (its name, if any, aside).
      const std::string link = "/proc/" + std::to_string(pid) + "/fd/" +
                               std::to_string(static_cast<int>(info.entry.args[0]));
      char target[PATH_MAX];
      const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
      return length > 0 &&
             std::string(target, static_cast<std::size_t>(length)).rfind(output_folder + "/", 0) ==
                 0;
    }
    case StopAt::kNamingThePage: return nr == SYS_linkat;
    case StopAt::kRenamingThePage:
      return nr == SYS_renameat || nr == SYS_renameat2 || nr == SYS_rename;
  }
  return false;
}

// Runs `program` traced, system call by system call (on its first thread, which writes the
// page), until it enters the one chosen; there it is sent `signal` and let go, to end as
// it will. `hold_signal_thread`: the thread that takes stop signals is stopped first and
// kept so, as a busy machine may keep it from running until the program has ended.
StoppedRun RunStopped(const char* program, const TempDir& dir, std::vector<std::string> arguments,
                      StopAt stop_at, int signal, bool hold_signal_thread = false,
                      rlim_t processes = 0) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    if (!std::freopen((dir / "stdout").c_str(), "w", stdout)) ::_exit(127);
    if (!std::freopen((dir / "stderr").c_str(), "w", stderr)) ::_exit(127);
    const struct rlimit no_core = {0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (processes != 0) HoldToProcesses(processes, dir);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
    ::execv(program, argv.data());
    ::_exit(processes != 0 && errno == EACCES ? kProgramNotReachable : 127);
  }
  StoppedRun run;
  if (::waitpid(pid, &run.status, 0) != pid || !WIFSTOPPED(run.status)) {  // at exec
    run.traceable = !(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 126);
    return run;
  }
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int passed_on = 0;  // a signal of its own, handed on
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, pid, nullptr, passed_on) != 0) break;
    passed_on = 0;
    if (::waitpid(pid, &run.status, 0) != pid || !WIFSTOPPED(run.status)) return run;
    if (WSTOPSIG(run.status) != (SIGTRAP | 0x80)) {
      passed_on = WSTOPSIG(run.status);
      continue;
    }
    struct __ptrace_syscall_info info;
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) {
      run.traceable = false;  // a kernel older than 5.3, or a sandbox that lacks it
      break;
    }
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY && IsStopPoint(pid, info, stop_at, dir / "out")) {
      run.stopped = true;
      pid_t held = hold_signal_thread ? SignalThreadOf(pid) : 0;
      if (held != 0) {
        int held_status = 0;
        if (::ptrace(PTRACE_SEIZE, held, nullptr, nullptr) != 0 ||
            ::ptrace(PTRACE_INTERRUPT, held, nullptr, nullptr) != 0 ||
            ::waitpid(held, &held_status, __WALL) != held) {
          held = 0;
        }
      }
      run.held = held != 0;
      ::kill(pid, signal);
      ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
      // The held thread stays stopped until the program ends, which ends it too.
      for (int held_status = 0; held != 0 && ::waitpid(held, &held_status, __WALL) == held;) {
        if (WIFEXITED(held_status) || WIFSIGNALED(held_status)) break;
      }
      break;
    }
  }
  // A run left in a tracing stop would wait for ever.
  if (!run.stopped) ::kill(pid, SIGKILL);
  ::waitpid(pid, &run.status, 0);
  return run;
}

// Every process shape: brenfold-cli, and the window with its toolkit's threads; and
// brenfold-cli where its user may start no thread (prlimit --nproc 1), not even the one
// that takes signals.
TEST_F(BrenfoldCli, AStopSignalWhileThePageIsWrittenLeavesOneWholePageAndNothingElse) {
  for (int i = 0; i < 50; ++i) dir.Write("t/f" + std::to_string(i) + ".txt", "some text\n");
  const struct {
    const char* name;
    const char* path;
    bool toolkit = false;  // which needs threads of its own
  } programs[] = {
      {"brenfold-cli", BRENFOLD_CLI_PATH},
#ifdef BRENFOLD_WINDOW_DRIVER_PATH
      {"the window", BRENFOLD_WINDOW_DRIVER_PATH, true},
#endif
  };
  const struct {
    StopAt stop_at;
    const char* name;
    bool new_page;  // once the page is being renamed, the signal waits for it to be done
    bool hold_signal_thread = false;
  } stops[] = {
      {StopAt::kPageWrite, "writing the page", false},
      {StopAt::kNamingThePage, "naming the page", false},
      {StopAt::kRenamingThePage, "renaming the page", true},
      // The signal that waited for the rename is not lost when the program would end
      // before the thread that takes signals has its turn.
      {StopAt::kRenamingThePage, "renaming the page, the signal thread held", true, true},
  };
  for (const bool no_threads : {false, true}) {
    for (const auto& program : programs) {
      for (const auto& stop : stops) {
        if (no_threads && (stop.hold_signal_thread || program.toolkit)) continue;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
          SCOPED_TRACE(std::string(program.name) + ", " + stop.name + ", " + strsignal(signal) +
                       (no_threads ? ", no thread can start" : ""));
          dir.Write("out/mstext.htm", "old page");
          const StoppedRun run = RunStopped(program.path, dir, {"t", "out"}, stop.stop_at, signal,
                                            stop.hold_signal_thread, no_threads ? 1 : 0);
          if (!run.traceable) GTEST_SKIP() << "this machine lets no process be traced";
          if (const auto why =
                  WIFEXITED(run.status) ? LimitNotHeld(WEXITSTATUS(run.status)) : std::nullopt) {
            GTEST_SKIP() << *why;
          }
          ASSERT_TRUE(run.stopped) << "never reached; status " << run.status;
          if (stop.hold_signal_thread) {
            ASSERT_TRUE(run.held) << "the thread that takes stop signals was not found";
          }
          // The shell sees 128 + the signal.
          ASSERT_TRUE(WIFSIGNALED(run.status)) << "exit status " << WEXITSTATUS(run.status);
          EXPECT_EQ(WTERMSIG(run.status), signal);
          const std::string page = ReadFile(dir / "out/mstext.htm");
          if (stop.new_page) {
            EXPECT_NE(page.find("f49.txt"), std::string::npos);
            EXPECT_EQ(page.substr(page.size() - 9), "</html>\r\n");
          } else {
            EXPECT_EQ(page, "old page");
          }
          EXPECT_EQ(NamesIn(dir / "out"), std::vector<std::string>{"mstext.htm"});
        }
      }
    }
  }
}

}  // namespace
}  // namespace brenfold
