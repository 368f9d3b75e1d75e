// brenfold-cli.exe --watch: ReadDirectoryChangesW keeps the page equal to a full run's after
// each kind of change; its own files in the tree never wake it; ended from outside, it
// leaves the page whole and no file of its own behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_start_win32.h"
#include "support/eventually.h"
#include "support/win32_files.h"

namespace brenfold {
namespace {

using platform::Utf8ToWide;
using testing::Eventually;
using testing::MakeFolderWide;
using testing::NamesIn;
using testing::ReadWide;
using testing::TempDir;
using testing::WriteWide;

// brenfold-cli.exe started in `dir`, its output to files named after `tag` there.
PROCESS_INFORMATION StartCli(const TempDir& dir, const std::wstring& arguments,
                             const std::string& tag) {
  // A handle from CreateFileW passes to a child process only if it was made inheritable, which the
  // TRUE here does.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE out = ::CreateFileW(Utf8ToWide(dir / (tag + ".out")).c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  const HANDLE err = ::CreateFileW(Utf8ToWide(dir / (tag + ".err")).c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  PROCESS_INFORMATION process{};
  // EXPECT, since ASSERT cannot be used in a function that returns a value. `process` starts
  // zeroed, so a start that fills in nothing leaves a null hProcess, which Watcher::Stop() takes
  // as nothing to end.
  EXPECT_TRUE(testing::StartCli(dir.path(), arguments, out, err, process));
  ::CloseHandle(out);
  ::CloseHandle(err);
  // Both handles in it, the process's and its thread's, are now the caller's to close.
  return process;
}

// One --watch process for the length of a test: started by the constructor, ended by Stop() or, at
// the latest, by the destructor, so that a failed ASSERT leaves none running.
class Watcher {
 public:
  Watcher(const TempDir& dir, const std::wstring& arguments)
      : dir_(dir), process_(StartCli(dir, L"--watch " + arguments, "watch")) {}
  ~Watcher() { Stop(); }
  // Ends it as a closed console window's process is ended.
  void Stop() {
    // A null handle marks a process already ended, so the destructor may follow an explicit
    // Stop(). TerminateProcess only begins the end; the wait makes sure the process writes nothing
    // more once Stop() returns.
    if (process_.hProcess == nullptr) return;
    ::TerminateProcess(process_.hProcess, 1);
    ::WaitForSingleObject(process_.hProcess, INFINITE);
    ::CloseHandle(process_.hProcess);
    ::CloseHandle(process_.hThread);
    process_.hProcess = nullptr;
  }
  // Read while it is still being written.
  std::string Err() const {
    // FILE_SHARE_WRITE is needed because the child still holds the file open for writing; without
    // it the open fails with a sharing violation.
    const HANDLE file = ::CreateFileW(Utf8ToWide(dir_ / "watch.err").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string text;
    char buffer[4096];
    // At the end of the file ReadFile succeeds with a count of 0, so success alone would loop for
    // ever. A file that did not open fails the first read and gives an empty text.
    for (DWORD count = 0; ::ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count;) {
      text.append(buffer, count);
    }
    ::CloseHandle(file);
    return text;
  }

 private:
  // Held by reference: the folder must outlive the watcher, as the fixture's `dir` outlives a
  // test's locals.
  const TempDir& dir_;
  PROCESS_INFORMATION process_;
};

// A full run of t into full, beside out, so that the links are the same.
std::string FullRunPage(const TempDir& dir) {
  const PROCESS_INFORMATION process = StartCli(dir, L"t full", "full");
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return ReadWide(dir / "full\\mstext.htm");
}

::testing::AssertionResult EqualsAFullRun(const TempDir& dir) {
  // Declared outside the lambda so that the failure message has the sizes of the last try.
  std::string watched, full;
  if (Eventually([&] {
        // The full run is made anew on each try and the watched page read after it; a page not yet
        // updated just fails this try.
        full = FullRunPage(dir);
        watched = ReadWide(dir / "out\\mstext.htm");
        return watched == full;
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the watched page (" << watched.size() << " bytes) never became the full run's ("
         << full.size() << " bytes)";
}

class WatchExe : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    for (const char* folder : {"t", "t\\sub", "t\\sub\\deeper", "out", "full", "outside",
                               "outside\\tree", "outside\\tree\\below"}) {
      MakeFolderWide(dir / folder);
    }
    WriteWide(dir / "t\\a.txt", "alpha\r\n");
    WriteWide(dir / "t\\b.txt", "beta\r\n");
    WriteWide(dir / "t\\sub\\表.txt", "hyo\r\n");
    WriteWide(dir / "t\\sub\\deeper\\d.htm", "<p>d</p>");
    WriteWide(dir / "outside\\in.txt", "in\r\n");
    WriteWide(dir / "outside\\tree\\below\\y.txt", "y\r\n");
  }
  // A folder moves with all that is in it. MoveFileW fails where the target exists, so each step
  // needs a target name not yet taken.
  bool Move(const char* from, const char* to) {
    return ::MoveFileW(Utf8ToWide(dir / from).c_str(), Utf8ToWide(dir / to).c_str()) != 0;
  }
};

TEST_F(WatchExe, ThePageEqualsAFullRunAfterEachChange) {
  Watcher watcher(dir, L"t out");
  ASSERT_TRUE(EqualsAFullRun(dir)) << "the first page\n" << watcher.Err();
  EXPECT_NE(watcher.Err().find("(ReadDirectoryChangesW"), std::string::npos) << watcher.Err();
  // The steps build on each other: t\tree, moved in, later takes t\sub as sub2, and both leave
  // together for outside\tree2. Hence the ASSERT after each.
  const struct {
    const char* what;
    std::function<void()> make;
  } steps[] = {
      {"create", [&] { WriteWide(dir / "t\\new.txt", "new\r\n"); }},
      {"modify", [&] { WriteWide(dir / "t\\a.txt", "alpha, longer\r\n"); }},
      {"delete", [&] { ::DeleteFileW(Utf8ToWide(dir / "t\\b.txt").c_str()); }},
      {"rename in", [&] { EXPECT_TRUE(Move("outside\\in.txt", "t\\in.txt")); }},
      {"folder moved in", [&] { EXPECT_TRUE(Move("outside\\tree", "t\\tree")); }},
      {"a file in it", [&] { WriteWide(dir / "t\\tree\\below\\later.txt", "later\r\n"); }},
      {"rename out", [&] { EXPECT_TRUE(Move("t\\sub\\表.txt", "outside\\表.txt")); }},
      {"folder moved within", [&] { EXPECT_TRUE(Move("t\\sub", "t\\tree\\sub2")); }},
      {"a file in its subfolder",
       [&] { WriteWide(dir / "t\\tree\\sub2\\deeper\\e.txt", "e\r\n"); }},
      {"folder moved out", [&] { EXPECT_TRUE(Move("t\\tree", "outside\\tree2")); }},
  };
  for (const auto& step : steps) {
    step.make();
    ASSERT_TRUE(EqualsAFullRun(dir)) << step.what << "\n" << watcher.Err();
  }
  watcher.Stop();
  EXPECT_EQ(NamesIn(dir / "out"), (std::vector<std::string>{"mstext.htm", "mstext.record"}));
}

TEST_F(WatchExe, ABurstIsWrittenWhole) {
  Watcher watcher(dir, L"t out");
  ASSERT_TRUE(EqualsAFullRun(dir));
  MakeFolderWide(dir / "t\\burst");
  // Written without waiting, in a folder made after the watch began; only the final state is
  // compared.
  for (int i = 0; i < 3000; ++i) WriteWide(dir / ("t\\burst\\f" + std::to_string(i) + ".txt"), "b");
  ASSERT_TRUE(EqualsAFullRun(dir)) << watcher.Err();
}

TEST_F(WatchExe, ItsOwnFilesInTheTreeNeverWakeIt) {
  MakeFolderWide(dir / "t\\out");
  Watcher watcher(dir, L"--list ndjson t\\entries.ndjson t t\\out");
  const std::string page = dir / "t\\out\\mstext.htm";
  ASSERT_TRUE(Eventually([&] { return ReadWide(page).find("b.txt") != std::string::npos; }));
  WriteWide(dir / "t\\new.txt", "new\r\n");
  ASSERT_TRUE(Eventually([&] { return ReadWide(page).find("new.txt") != std::string::npos; }));
  // Taken once new.txt is in the page, so the write it caused is not counted as a later one.
  WIN32_FILE_ATTRIBUTE_DATA before{}, after{};
  ASSERT_TRUE(::GetFileAttributesExW(Utf8ToWide(page).c_str(), GetFileExInfoStandard, &before));
  // A page that woke itself would be written again within a settling time (0.15 s).
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(::GetFileAttributesExW(Utf8ToWide(page).c_str(), GetFileExInfoStandard, &after));
  EXPECT_EQ(::CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime), 0)
      << "the page was written again\n"
      << watcher.Err();
}

TEST_F(WatchExe, EndedWhileItWritesItLeavesThePageWhole) {
  for (int i = 0; i < 1000; ++i) WriteWide(dir / ("t\\m" + std::to_string(i) + ".txt"), "m\r\n");
  Watcher watcher(dir, L"t out");
  ASSERT_TRUE(EqualsAFullRun(dir));
  for (int i = 0; i < 200; ++i) WriteWide(dir / ("t\\n" + std::to_string(i) + ".txt"), "n\r\n");
  // Twice the settling time of 0.15 s, so that the update for the 200 files may be under way when
  // the process ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  watcher.Stop();
  const std::string page = ReadWide(dir / "out\\mstext.htm");
  // Either page will do, the one before the 200 files or the one after, so only its end is checked
  // and not its entries.
  EXPECT_TRUE(page.ends_with("</html>\r\n")) << page.size();
  // TerminateProcess lets the process run no cleanup of its own, yet the exact list allows no
  // third file.
  EXPECT_EQ(NamesIn(dir / "out"), (std::vector<std::string>{"mstext.htm", "mstext.record"}));
}

}  // namespace
}  // namespace brenfold
