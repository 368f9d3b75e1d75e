/*
 * Runs MakeIndex on a fake file system with a window that records each call, so that the order of
 * its steps is checked along with its result. It reads the text folder and scans it; if nothing is
 * found it says so and stops. Otherwise it clears and refills the box, and only then reads the
 * output folder and writes the page. ProgressPace is tested apart, with a clock moved by hand.
 */
#include "indexing/make_index.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/recording_run.h"
#include "support/recording_window.h"
#include "support/test_clock.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::RecordingRun;
using testing::RecordingWindow;
using testing::TestClock;

using Calls = std::vector<std::string>;
using Lines = std::vector<std::string>;

// Neither the index page itself, here in other letter case, nor a .doc file counts as found, and a
// missing folder ends just as an empty one does. No "clear" is recorded, which is why the typed
// line survives.
TEST(MakeIndex, NothingFoundLeavesTheBoxAndWritesNothing) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/MsText.Htm");
  file_system.AddFile("/t/a.doc");
  file_system.AddFolder("/out");
  const Core core(kBrenfold, file_system);
  for (const char* folder : {"/t", "/missing"}) {
    RecordingWindow window;
    window.text_folder = folder;
    window.output_folder = "/out";
    window.box = {"typed by the user"};
    EXPECT_EQ(MakeIndex(core, window).result, MakeIndexOutcome::Result::kNotFound);
    EXPECT_EQ(window.calls, (Calls{"read text folder", "message TEXT File not Found."}));
    EXPECT_EQ(window.box, Lines{"typed by the user"});
    EXPECT_TRUE(file_system.committed.empty());
  }
}

TEST(MakeIndex, RefillsTheBoxThenWritesThePageAndSaysNothing) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/b.txt", "hello\r\n");
  file_system.AddFile("/t/s/a.htm");
  file_system.AddFolder("/out");
  const Core core(kBrenfold, file_system);
  RecordingWindow window("/t", "/out");
  for (int press = 0; press < 2; ++press) {  // a second press does not list twice
    window.calls.clear();
    EXPECT_EQ(MakeIndex(core, window).result, MakeIndexOutcome::Result::kWritten);
    EXPECT_EQ(window.calls, (Calls{"read text folder", "clear", "read output folder"}));
    // The files of a subfolder come before those of the folder that holds it.
    EXPECT_EQ(window.box, (Lines{"/s/a.htm", "/b.txt"}));
  }
  ASSERT_EQ(file_system.committed.count("/out/mstext.htm"), 1u);
  EXPECT_NE(file_system.committed["/out/mstext.htm"].find("hello<br>"), std::string::npos);
}

TEST(MakeIndex, ReportsHowFarTheScanAndThePageHaveCome) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/a/1.txt");
  file_system.AddFile("/t/b/2.htm");
  file_system.AddFile("/t/3.mht");
  file_system.AddFolder("/out");
  const Core core(kBrenfold, file_system);
  RecordingWindow window("/t", "/out");
  RecordingRun progress;
  EXPECT_EQ(MakeIndex(core, window, progress).result, MakeIndexOutcome::Result::kWritten);
  // The text folder counts along with its subfolders: /t, /t/a and /t/b make three.
  EXPECT_EQ(progress.last_folders, 3u);
  EXPECT_EQ(progress.last_entries, 3u);
  EXPECT_EQ(progress.last_written, 3u);
  EXPECT_EQ(progress.last_total, 3u);
}

// A report goes through the first time `first` has passed since the start or the restart,
// then once an interval.
TEST(ProgressPace, LetsAReportThroughOnceAnInterval) {
  using namespace std::chrono_literals;
  TestClock clock;
  ProgressPace pace(50ms, 200ms, clock.Now());
  const struct {
    const char* what;
    std::chrono::milliseconds advance;  // before the report
    bool restart;                       // after the clock moved, before the report
    bool due;
  } reports[] = {
      {"at the start", 0ms, false, false},
      {"before the first", 199ms, false, false},
      {"at the first", 1ms, false, true},
      {"at once after it", 0ms, false, false},
      {"before the interval", 49ms, false, false},
      {"at the interval", 1ms, false, true},
      {"long after", 1000ms, false, true},
      {"an interval after a restart", 50ms, true, false},
      {"the first after the restart", 200ms, false, true},
  };
  for (const auto& report : reports) {
    SCOPED_TRACE(report.what);
    clock.Advance(report.advance);
    // The 50 ms just passed would make a report due. The restart comes after them and begins the
    // longer first wait again, so the next report goes through only 200 ms later.
    if (report.restart) pace.Restart();
    EXPECT_EQ(pace.Due(), report.due);
  }
}

// The output folder is read only after the refill, so a missing one leaves the new list in the
// box, and the reason is returned beside the message.
TEST(MakeIndex, AnOutputErrorComesAfterTheBoxWasRefilled) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/a.htm");
  const Core core(kBrenfoldLegacy, file_system);
  RecordingWindow window("/t", "/missing");
  const MakeIndexOutcome outcome = MakeIndex(core, window);
  EXPECT_EQ(outcome.result, MakeIndexOutcome::Result::kOutputError);
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_EQ(window.calls, (Calls{"read text folder", "clear", "read output folder",
                                 "message File output error."}));
  EXPECT_EQ(window.box, Lines{"/a.htm"});
}

}  // namespace
}  // namespace brenfold
