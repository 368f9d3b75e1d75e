// The page file on a real disk, both ways it is held until committed: unnamed, and under a
// hidden name as on file systems without unnamed files.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>

#include "platform/file_system.h"
#include "platform/stop_signals.h"
#include "platform/thread_start.h"
#include "support/temp_dir.h"

namespace brenfold::platform {
namespace {

using testing::NamesIn;
using testing::ReadFile;
using testing::TempDir;

constexpr TemporaryFiles kBothWays[] = {TemporaryFiles::kUnnamedWherePossible,
                                        TemporaryFiles::kNamed};

const char* NameOf(TemporaryFiles way) {
  return way == TemporaryFiles::kNamed ? "named" : "unnamed";
}

class ReplacementFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string out = dir.MakeFolder("out");
  std::string page = out + "/mstext.htm";
};

TEST_F(ReplacementFileTest, CommittedOrDroppedEitherWayLeavesOnlyThePage) {
  for (TemporaryFiles way : kBothWays) {
    SCOPED_TRACE(NameOf(way));
    dir.Write("out/mstext.htm", "old page");
    ASSERT_EQ(::chmod(page.c_str(), 0640), 0);
    const auto file_system = MakeNativeFileSystem(way);
    {
      const auto dropped = file_system->StartReplacement(page, nullptr);
      ASSERT_NE(dropped, nullptr);
      ASSERT_TRUE(dropped->Write("partial", 7, nullptr));
    }
    EXPECT_EQ(ReadFile(page), "old page");
    EXPECT_EQ(NamesIn(out), std::vector<std::string>{"mstext.htm"});

    const auto file = file_system->StartReplacement(page, nullptr);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write("new page", 8, nullptr));
    ASSERT_TRUE(file->Commit(nullptr));
    EXPECT_EQ(ReadFile(page), "new page");
    EXPECT_EQ(NamesIn(out), std::vector<std::string>{"mstext.htm"});
    struct stat info;
    ASSERT_EQ(::stat(page.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);  // the old page's mode
  }
}

TEST_F(ReplacementFileTest, TheWaysFailAlikeAndLeaveTheFolderAsItWas) {
  const struct {
    const char* name;
    void (*prepare)(const TempDir&);
    const char* target;  // in the temporary folder
    const char* reason;
  } cases[] = {
      {"read-only page",
       [](const TempDir& d) {
         d.Write("out/mstext.htm", "old page");
         ::chmod((d / "out/mstext.htm").c_str(), 0444);
       },
       "out/mstext.htm", "Permission denied"},
      {"folder named like the page", [](const TempDir& d) { d.MakeFolder("out/mstext.htm"); },
       "out/mstext.htm", "Is a directory"},
      {"missing folder", [](const TempDir&) {}, "nowhere/mstext.htm", "No such file or directory"},
  };
  for (TemporaryFiles way : kBothWays) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(NameOf(way)) + ", " + c.name);
      TempDir d;
      d.MakeFolder("out");
      c.prepare(d);
      const std::vector<std::string> before = NamesIn(d / "out");
      IoError error;
      EXPECT_EQ(MakeNativeFileSystem(way)->StartReplacement(d / c.target, &error), nullptr);
      EXPECT_EQ(error.reason, c.reason);
      EXPECT_EQ(NamesIn(d / "out"), before);
    }
  }
}

// A folder path made of long names, such that the page in it has a path of `length`.
std::string FolderForPagePathOf(const TempDir& dir, std::size_t length) {
  const std::size_t folder_length = length - std::strlen("/mstext.htm");
  std::string folder = dir.path();
  while (folder.size() < folder_length) {
    const std::size_t left = folder_length - folder.size() - 1;  // after the separator
    // No name of one character at the end: the last one takes what is left.
    const std::size_t name_length = left > 250 ? std::min<std::size_t>(200, left - 50) : left;
    folder += "/" + std::string(name_length, 'd');
    if (::mkdir(folder.c_str(), 0755) != 0) return {};
  }
  return folder;
}

TEST_F(ReplacementFileTest, APagePathNearThePlatformsLimitWorksAsFarAsThePagesOwnPathDoes) {
  for (TemporaryFiles way : kBothWays) {
    for (const std::size_t length : {std::size_t{PATH_MAX - 1}, std::size_t{PATH_MAX}}) {
      SCOPED_TRACE(std::string(NameOf(way)) + ", " + std::to_string(length));
      TempDir d;
      const std::string folder = FolderForPagePathOf(d, length);
      ASSERT_EQ(folder.size() + std::strlen("/mstext.htm"), length);
      IoError error;
      const auto file = MakeNativeFileSystem(way)->StartReplacement(folder + "/mstext.htm", &error);
      if (length < PATH_MAX) {
        // Its temporary name is longer than the page's, but it is only ever used relative to
        // the folder.
        ASSERT_NE(file, nullptr) << error.reason;
        ASSERT_TRUE(file->Write("page", 4, &error)) << error.reason;
        ASSERT_TRUE(file->Commit(&error)) << error.reason;
        EXPECT_EQ(ReadFile(folder + "/mstext.htm"), "page");
      } else {
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(error.reason, "File name too long");
      }
      EXPECT_EQ(NamesIn(folder), length < PATH_MAX ? std::vector<std::string>{"mstext.htm"}
                                                   : std::vector<std::string>{});
    }
  }
}

// Blocks in a read that never ends, so that a signal can find this thread instead.
void* IdleThread(void* pipe_end) {
  char byte;
  while (::read(*static_cast<int*>(pipe_end), &byte, 1) < 0) {
  }
  return nullptr;
}

// Ends the child that runs `body` the way the body's signal ends it: its wait status.
template <typename Body>
int StatusOfChild(const Body& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const struct rlimit no_core = {0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    body();
    // The signal is taken by a thread of its own; until it ends the program, nothing.
    for (;;) ::pause();
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Also where the thread that takes stop signals cannot start (a process limit nearly used).
TEST_F(ReplacementFileTest, AStopSignalDuringTheWriteEndsTheProgramAndLeavesOnlyTheOldPage) {
  for (TemporaryFiles way : kBothWays) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      // As in the window program, other threads run; and the signal may come just before
      // the page would take the old one's place, before the thread that takes it has.
      for (const bool other_thread : {false, true}) {
        for (const bool then_commit : {false, true}) {
          for (const bool no_threads : {false, true}) {
            SCOPED_TRACE(std::string(NameOf(way)) + ", " + strsignal(signal) +
                         (other_thread ? ", other thread" : "") + (then_commit ? ", commit" : "") +
                         (no_threads ? ", no thread can start" : ""));
            dir.Write("out/mstext.htm", "old page");
            const int status = StatusOfChild([&] {
              if (no_threads) LimitThreadsAtOnce(0);
              TakeStopSignals();  // as main does first
              const auto file_system = MakeNativeFileSystem(way);
              const auto file = file_system->StartReplacement(page, nullptr);
              if (file == nullptr || !file->Write("partial", 7, nullptr)) ::_exit(100);
              static int pipe_ends[2];  // outlives the body, as the thread does
              pthread_t thread;
              if (other_thread &&
                  (::pipe(pipe_ends) != 0 ||
                   ::pthread_create(&thread, nullptr, IdleThread, &pipe_ends[0]) != 0)) {
                ::_exit(101);
              }
              ::kill(::getpid(), signal);
              if (then_commit && file->Commit(nullptr)) ::_exit(102);
            });
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_EQ(ReadFile(page), "old page");
            EXPECT_EQ(NamesIn(out), std::vector<std::string>{"mstext.htm"});
          }
        }
      }
    }
  }
}

bool quit_handled = false;
extern "C" void NoteQuit(int) {
  quit_handled = true;
}

// Also where the thread that takes stop signals cannot start.
TEST_F(ReplacementFileTest, SignalsTheProgramIgnoresOrHandlesStayItsOwn) {
  for (const bool no_threads : {false, true}) {
    SCOPED_TRACE(no_threads ? "no thread can start" : "the thread that takes them started");
    dir.Write("out/mstext.htm", "old page");
    const int status = StatusOfChild([&] {
      struct sigaction ignored = {};
      ignored.sa_handler = SIG_IGN;
      ::sigaction(SIGHUP, &ignored, nullptr);  // as under nohup
      struct sigaction handled = {};
      handled.sa_handler = NoteQuit;
      ::sigaction(SIGQUIT, &handled, nullptr);
      if (no_threads) LimitThreadsAtOnce(0);
      TakeStopSignals();
      const auto file_system = MakeNativeFileSystem(TemporaryFiles::kNamed);
      const auto file = file_system->StartReplacement(page, nullptr);
      if (file == nullptr) ::_exit(100);
      ::raise(SIGHUP);   // nothing happens
      ::raise(SIGQUIT);  // the program's handler runs, at once, on this thread
      struct sigaction during;
      if (!quit_handled || ::sigaction(SIGHUP, nullptr, &during) != 0 ||
          during.sa_handler != SIG_IGN) {
        ::_exit(101);
      }
      ::kill(::getpid(), SIGTERM);  // taken: the hidden name goes
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(ReadFile(page), "old page");
    EXPECT_EQ(NamesIn(out), std::vector<std::string>{"mstext.htm"});
  }
}

}  // namespace
}  // namespace brenfold::platform
