// A run short of open files: a listing, a lookup or a preview that fails for want of them
// is tried again, never taken for a missing entry; one that fails again fails the run, and
// the old page stays.
#include <gtest/gtest.h>

#include <functional>

#include "indexing/make_index.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/recording_window.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::RecordingWindow;

// Eight folders of 26 entries each, plus one file 30 folders down, give the scan both breadth and
// depth. The old page is put in place so that a failed run can be seen to leave it alone.
void MakeTree(FakeFileSystem& fs) {
  for (int folder = 0; folder < 8; ++folder) {
    for (int file = 0; file < 25; ++file) {
      fs.AddFile("/t/d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt",
                 "line " + std::to_string(file) + "\r\nof " + std::to_string(folder) + "\r\n");
    }
    fs.AddFile("/t/d" + std::to_string(folder) + "/page.htm", "<p>");
  }
  std::string deep = "/t";
  for (int level = 0; level < 30; ++level) deep += "/deep";
  fs.AddFile(deep + "/end.txt", "the end\n");
  fs.AddFolder("/out");
  fs.committed["/out/mstext.htm"] = "the old page";
}

struct Outcome {
  MakeIndexOutcome outcome{MakeIndexOutcome::Result::kNotFound, {}, {}, false};
  RecordingWindow window{"/t", "/out"};
  std::string page;
};

Outcome MakeIndexOn(FakeFileSystem& fs, unsigned threads) {
  Core core(kBrenfold, fs);
  core.threads(threads);
  Outcome run;
  run.outcome = MakeIndex(core, run.window);
  // Read after the run, so it is the new page or, if nothing was committed, the old one from
  // MakeTree.
  run.page = fs.committed["/out/mstext.htm"];
  return run;
}

TEST(OpenFiles, AFailureForWantOfOpenFilesIsTriedAgainOrFailsTheRun) {
  FakeFileSystem unlimited;
  MakeTree(unlimited);
  // The yardstick: one thread and no shortage. Runs that recover must match its box and page
  // exactly, whatever their thread count.
  const Outcome one = MakeIndexOn(unlimited, 1);
  ASSERT_EQ(one.outcome.result, MakeIndexOutcome::Result::kWritten);
  // 8 folders of 25 texts and one page.htm make 208, and the deep end.txt makes 209.
  ASSERT_EQ(one.window.box.size(), 8 * 26 + 1u);

  struct Case {
    const char* name;
    std::function<void(FakeFileSystem&)> limit;
    std::string failed_path;  // empty: the page is the unlimited one's
    // Tells a folder that could not be listed from a file whose lookup or preview failed.
    bool failed_listing = false;
  };
  // In FailOpens the second argument is how often to fail, -1 for always. A third argument of 1
  // lets the lookup's open pass, so that the failure meets the preview's open of the same file:
  // /t/d4/f5.txt is used both ways.
  const Case cases[] = {
      {"a listing fails once", [](FakeFileSystem& fs) { fs.FailOpens("/t/d3", 1); }, ""},
      {"a lookup fails once", [](FakeFileSystem& fs) { fs.FailOpens("/t/d4/f5.txt", 1); }, ""},
      {"a preview's open fails once",
       [](FakeFileSystem& fs) { fs.FailOpens("/t/d4/f5.txt", 1, 1); }, ""},
      {"the first open of every path fails", [](FakeFileSystem& fs) { fs.fail_first_opens = true; },
       ""},
      {"few open files to spare",
       [](FakeFileSystem& fs) {
         fs.open_files_to_spare = 12;
         fs.fail_first_opens = true;
       },
       ""},
      {"no open files to spare",
       [](FakeFileSystem& fs) {
         // Even with nothing to spare and a preview that fails once, the run has to end with the
         // full page.
         fs.open_files_to_spare = 0;
         fs.FailOpens("/t/d2/f0.txt", 1, 1);
       },
       ""},
      {"a listing fails always", [](FakeFileSystem& fs) { fs.FailOpens("/t/d3", -1); }, "/t/d3",
       true},
      {"the text folder's listing fails always", [](FakeFileSystem& fs) { fs.FailOpens("/t", -1); },
       "/t", true},
      {"a lookup fails always", [](FakeFileSystem& fs) { fs.FailOpens("/t/d4/f5.txt", -1); },
       "/t/d4/f5.txt"},
      {"a preview's open fails always",
       [](FakeFileSystem& fs) { fs.FailOpens("/t/d6/f24.txt", -1, 1); }, "/t/d6/f24.txt"},
  };
  for (const Case& c : cases) {
    for (unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
      // A new file system for each run, since a run uses up the failures set on it and may replace
      // the old page.
      FakeFileSystem fs;
      MakeTree(fs);
      c.limit(fs);
      const Outcome run = MakeIndexOn(fs, threads);
      if (c.failed_path.empty()) {
        EXPECT_EQ(run.outcome.result, MakeIndexOutcome::Result::kWritten);
        EXPECT_EQ(run.window.box, one.window.box);
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole pages.
        EXPECT_TRUE(run.page == one.page);
        EXPECT_TRUE(run.window.messages.empty());
        continue;
      }
      // A listing that fails this way is an output error, not kNotFound, which would pass the
      // folder off as having no entries.
      EXPECT_EQ(run.outcome.result, MakeIndexOutcome::Result::kOutputError);
      // The path reported must be the same with 1, 2 or 8 threads.
      EXPECT_EQ(run.outcome.failed_path, c.failed_path);
      EXPECT_EQ(run.outcome.failed_listing, c.failed_listing);
      EXPECT_EQ(run.outcome.reason, "Too many open files");
      EXPECT_EQ(run.window.messages, std::vector<std::string>{"File output error."});
      EXPECT_EQ(run.page, "the old page");
      // A scan that failed shows nothing of what it found.
      if (c.failed_listing) {
        EXPECT_EQ(run.window.box, std::vector<std::string>{"Found files."});
      }
    }
  }
}

}  // namespace
}  // namespace brenfold
