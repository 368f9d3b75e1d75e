// brenfold-cli --watch on Linux's own file system: the page it keeps equals a full run's
// after every kind of change, through inotify (forced, as where the limit is counted) and
// through the clock; lost events, its own writes, a stop signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "cli/cli_run_posix.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::Eventually;
using testing::NamesIn;
using testing::ReadFile;
using testing::RunCli;
using testing::TempDir;

// brenfold-cli --watch running in the background, its output in files of `dir`.
class Watcher {
 public:
  // `user_of_its_own`: run as a user of its own where the test runs as root, so that a
  // folder can be kept from it.
  Watcher(const TempDir& dir, std::vector<std::string> arguments, const char* way = "inotify",
          bool user_of_its_own = false)
      : err_path_(dir / "watch.err") {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (user_of_its_own) testing::HoldToProcesses(4096, dir);
      if (way != nullptr) ::setenv("BRENFOLD_WATCH", way, 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      const int out = ::open((dir / "watch.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::chdir(dir.path().c_str());
      std::vector<char*> argv{const_cast<char*>(BRENFOLD_CLI_PATH), const_cast<char*>("--watch")};
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(BRENFOLD_CLI_PATH, argv.data());
      ::_exit(127);
    }
  }
  ~Watcher() {
    if (pid_ > 0) Stop(SIGKILL);
  }

  // Ends it by `signal`; how it ended.
  int Stop(int signal = SIGTERM) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  // How it ended, where it has.
  std::optional<int> Ended() {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Pause() { ::kill(pid_, SIGSTOP); }
  void Resume() { ::kill(pid_, SIGCONT); }
  std::string Err() const { return ReadFile(err_path_); }

 private:
  std::string err_path_;
  pid_t pid_ = -1;
};

std::string PageOr(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error) ? ReadFile(path) : std::string();
}

// The watch's page in `dir`/out, once it equals what a full run of the tree `dir`/t makes
// now in `dir`/full (both folders beside the tree, so that their links are the same).
::testing::AssertionResult EqualsAFullRun(const TempDir& dir,
                                          std::vector<std::string> options = {}) {
  std::vector<std::string> arguments = options;
  arguments.push_back(dir / "t");
  arguments.push_back(dir / "full");
  std::string watched, full;
  const bool equal = Eventually([&] {
    const CliRun run = RunCli(dir, dir.path(), arguments);
    if (run.status != 0 && run.status != 1) return false;
    full = PageOr(dir / "full/mstext.htm");
    watched = PageOr(dir / "out/mstext.htm");
    return watched == full;
  });
  if (equal) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the watched page (" << watched.size() << " bytes) never became the full run's ("
         << full.size() << " bytes)";
}

void WriteTree(const TempDir& dir) {
  dir.Write("t/a.txt", "alpha\n");
  dir.Write("t/b.txt", "beta\n");
  dir.Write("t/sub/c.txt", "gamma\n");
  dir.Write("t/sub/deeper/d.htm", "<p>d</p>");
  dir.Write("outside/in.txt", "from outside\n");
  dir.Write("outside/tree/x.txt", "x\n");
  dir.Write("outside/tree/below/y.txt", "y\n");
  dir.MakeFolder("out");
  dir.MakeFolder("full");
}

struct Step {
  const char* what;
  std::function<void(const TempDir& dir)> make;
};

struct ChangeCase {
  const char* name;
  std::vector<Step> steps;  // the page equals a full run's after each
};

const std::vector<ChangeCase>& ChangeCases() {
  static const std::vector<ChangeCase> cases = {
      {"create", {{"a new file", [](const TempDir& d) { d.Write("t/new.txt", "new\n"); }}}},
      {"modify",
       {{"a longer text", [](const TempDir& d) { d.Write("t/a.txt", "alpha, longer now\n"); }},
        {"the same size", [](const TempDir& d) { d.Write("t/a.txt", "ALPHA, LONGER NOW\n"); }}}},
      {"delete", {{"a file removed", [](const TempDir& d) { fs::remove(d / "t/b.txt"); }}}},
      {"rename in",
       {{"a file moved in",
         [](const TempDir& d) { fs::rename(d / "outside/in.txt", d / "t/in.txt"); }},
        {"a folder moved in",
         [](const TempDir& d) { fs::rename(d / "outside/tree", d / "t/tree"); }},
        {"a file in its subfolder",
         [](const TempDir& d) { d.Write("t/tree/below/later.txt", "later\n"); }}}},
      {"rename out",
       {{"a file moved out",
         [](const TempDir& d) { fs::rename(d / "t/sub/c.txt", d / "outside/c.txt"); }},
        {"a folder moved out",
         [](const TempDir& d) { fs::rename(d / "t/sub/deeper", d / "outside/deeper"); }},
        {"a file written in it, outside",
         [](const TempDir& d) { d.Write("outside/deeper/late.txt", "late\n"); }},
        {"then one inside", [](const TempDir& d) { d.Write("t/sub/late.txt", "late\n"); }}}},
      {"folder moves",
       {{"a folder moved within",
         [](const TempDir& d) {
           fs::create_directories(d / "t/elsewhere");
           fs::rename(d / "t/sub", d / "t/elsewhere/sub2");
         }},
        {"a file in the moved folder's subfolder",
         [](const TempDir& d) { d.Write("t/elsewhere/sub2/deeper/e.txt", "e\n"); }},
        {"a folder removed and made again",
         [](const TempDir& d) {
           fs::remove_all(d / "t/elsewhere");
           d.Write("t/elsewhere/again/f.txt", "f\n");
         }},
        {"a file in it", [](const TempDir& d) { d.Write("t/elsewhere/again/g.txt", "g\n"); }}}},
      {"link loop",
       {{"a link to the top",
         [](const TempDir& d) { fs::create_directory_symlink("..", d / "t/sub/loop"); }},
        {"a file after it", [](const TempDir& d) { d.Write("t/sub/deeper/h.txt", "h\n"); }},
        {"a link to a folder outside",
         [](const TempDir& d) {
           fs::create_directory_symlink(d / "outside/tree", d / "t/linked");
         }},
        {"a file in the linked folder",
         [](const TempDir& d) { d.Write("outside/tree/below/z.txt", "z\n"); }}}},
  };
  return cases;
}

// Why the process cannot watch through `way`, where it cannot: fanotify needs
// CAP_SYS_ADMIN.
std::optional<std::string> Unavailable(std::string_view way) {
  if (way != "fanotify") return std::nullopt;
  const int fd = ::fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME, O_RDONLY);
  if (fd < 0) return std::string("fanotify cannot start here: ") + std::strerror(errno);
  ::close(fd);
  return std::nullopt;
}

// The ways forced for the tests: inotify, as where its watches fit; fanotify, as where they
// do not.
const char* const kWays[] = {"inotify", "fanotify"};

class WatchChangeTest : public ::testing::TestWithParam<std::tuple<const char*, ChangeCase>> {};

TEST_P(WatchChangeTest, ThePageEqualsAFullRunAfterEachChange) {
  const auto& [way, change] = GetParam();
  if (const auto why = Unavailable(way)) GTEST_SKIP() << *why;
  TempDir dir;
  WriteTree(dir);
  Watcher watcher(dir, {"t", "out"}, way);
  ASSERT_TRUE(EqualsAFullRun(dir)) << "the first page";
  EXPECT_NE(watcher.Err().find(std::string("(") + way), std::string::npos) << watcher.Err();
  for (const Step& step : change.steps) {
    step.make(dir);
    ASSERT_TRUE(EqualsAFullRun(dir)) << step.what << "\n" << watcher.Err();
  }
  EXPECT_EQ(watcher.Stop(), SIGTERM) << watcher.Err();
  EXPECT_EQ(NamesIn(dir / "out"), (std::vector<std::string>{"mstext.htm", "mstext.record"}));
}

std::string NameOf(const char* way, const char* name) {
  std::string text = std::string(way) + "_" + name;
  for (char& c : text) c = c == ' ' ? '_' : c;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WatchChangeTest,
    ::testing::Combine(::testing::ValuesIn(kWays), ::testing::ValuesIn(ChangeCases())),
    [](const ::testing::TestParamInfo<std::tuple<const char*, ChangeCase>>& info) {
      return NameOf(std::get<0>(info.param), std::get<1>(info.param).name);
    });

class WatchWayTest : public ::testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Ways, WatchWayTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST(WatchTest, TheSystemsBestWaySaysWhichAndKeepsTheSearchablePage) {
  TempDir dir;
  WriteTree(dir);
  Watcher watcher(dir, {"--searchable", "t", "out"}, nullptr);
  ASSERT_TRUE(EqualsAFullRun(dir, {"--searchable"}));
  dir.Write("t/sub/new.txt", "new\n");
  ASSERT_TRUE(EqualsAFullRun(dir, {"--searchable"}));
  // This machine's limit has room for a few folders.
  EXPECT_NE(watcher.Err().find("(inotify, 3 folders)"), std::string::npos) << watcher.Err();
}

TEST(WatchTest, WithoutAWatchTheClockUpdatesThePage) {
  TempDir dir;
  WriteTree(dir);
  Watcher watcher(dir, {"t", "out"}, "clock");
  ASSERT_TRUE(EqualsAFullRun(dir));
  dir.Write("t/sub/new.txt", "new\n");
  ASSERT_TRUE(EqualsAFullRun(dir));
  EXPECT_NE(watcher.Err().find("the page is updated every 10 s"), std::string::npos)
      << watcher.Err();
}

TEST_P(WatchWayTest, ABurstLargerThanTheEventQueueIsSaidAndLookedAtAgain) {
  const char* way = GetParam();
  if (const auto why = Unavailable(way)) GTEST_SKIP() << *why;
  TempDir dir;
  WriteTree(dir);
  for (int i = 0; i < 7; ++i) dir.MakeFolder("t/burst/" + std::to_string(i));
  Watcher watcher(dir, {"t", "out"}, way);
  ASSERT_TRUE(EqualsAFullRun(dir));
  // Stopped, it reads no event: the kernel's queue (16384 by default) overflows.
  watcher.Pause();
  const std::string limit = std::string("/proc/sys/fs/") + way + "/max_queued_events";
  const std::size_t queue = fs::exists(limit) ? std::stoul(ReadFile(limit)) : 16384;
  for (std::size_t i = 0; i < queue + 4000; ++i) {
    dir.Write("t/burst/" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt", "b\n");
  }
  dir.Write("t/burst/late/f.txt", "made while events were lost\n");
  watcher.Resume();
  ASSERT_TRUE(EqualsAFullRun(dir)) << watcher.Err();
  EXPECT_NE(watcher.Err().find(std::string(way) + "'s queue of changes overflowed"),
            std::string::npos)
      << watcher.Err();
  // A folder made while events were lost is watched since.
  dir.Write("t/burst/late/after.txt", "after\n");
  ASSERT_TRUE(EqualsAFullRun(dir)) << watcher.Err();
}

// A folder its user may not read: said, and the tree looked at from time to time besides.
TEST_P(WatchWayTest, AFolderThatCannotBeWatchedIsSaid) {
  const char* way = GetParam();
  if (const auto why = Unavailable(way)) GTEST_SKIP() << *why;
  if (::geteuid() == 0 && std::string_view(way) == "fanotify") {
    GTEST_SKIP() << "fanotify takes root, who may read every folder";
  }
  TempDir dir;
  WriteTree(dir);
  ::chmod((dir / "t/sub/deeper").c_str(), 0);
  Watcher watcher(dir, {"t", "out"}, way, /*user_of_its_own=*/::geteuid() == 0);
  ASSERT_TRUE(Eventually([&] {
    return watcher.Err().find("could not be watched") != std::string::npos ||
           watcher.Ended().has_value();
  }));
  if (const auto ended = watcher.Ended()) {
    if (const auto why = testing::LimitNotHeld(*ended)) GTEST_SKIP() << *why;
  }
  EXPECT_NE(watcher.Err().find("1 folder could not be watched (sub/deeper: Permission denied)"),
            std::string::npos)
      << watcher.Err();
  EXPECT_NE(watcher.Err().find("the page is updated every 10 s"), std::string::npos)
      << watcher.Err();
  ::chmod((dir / "t/sub/deeper").c_str(), 0755);
}

// The page, its record and the list in the watched tree: their writes never wake it.
TEST_P(WatchWayTest, ItsOwnFilesInTheTreeNeverWakeIt) {
  const char* way = GetParam();
  if (const auto why = Unavailable(way)) GTEST_SKIP() << *why;
  TempDir dir;
  WriteTree(dir);
  dir.MakeFolder("t/out");
  Watcher watcher(dir, {"--list", "ndjson", "t/entries.ndjson", "t", "t/out"}, way);
  ASSERT_TRUE(Eventually(
      [&] { return PageOr(dir / "t/out/mstext.htm").find("b.txt") != std::string::npos; }));
  dir.Write("t/new.txt", "new\n");
  ASSERT_TRUE(Eventually(
      [&] { return PageOr(dir / "t/out/mstext.htm").find("new.txt") != std::string::npos; }));
  struct stat before;
  ASSERT_EQ(::stat((dir / "t/out/mstext.htm").c_str(), &before), 0);
  // A page that woke itself would be rewritten within a settling time (0.15 s) of the last.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  struct stat after;
  ASSERT_EQ(::stat((dir / "t/out/mstext.htm").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the page was written again";
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(watcher.Stop(), SIGTERM);
}

// Stopped while it writes page after page: the page whole, nothing else left.
TEST(WatchTest, AStopSignalLeavesThePageWhole) {
  for (const int signal : {SIGTERM, SIGINT}) {
    TempDir dir;
    WriteTree(dir);
    for (int i = 0; i < 2000; ++i) dir.Write("t/many/" + std::to_string(i) + ".txt", "m\n");
    Watcher watcher(dir, {"t", "out"});
    ASSERT_TRUE(EqualsAFullRun(dir));
    for (int i = 0; i < 300; ++i) dir.Write("t/more/" + std::to_string(i) + ".txt", "more\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 20 * signal));
    EXPECT_EQ(watcher.Stop(signal), signal);
    const std::string page = ReadFile(dir / "out/mstext.htm");
    const std::size_t end = page.rfind("</html>");
    EXPECT_TRUE(end != std::string::npos && page.size() - end <= 9) << page.size();
    EXPECT_EQ(NamesIn(dir / "out"), (std::vector<std::string>{"mstext.htm", "mstext.record"}));
  }
}

}  // namespace
}  // namespace brenfold
