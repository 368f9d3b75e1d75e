// What a run could not take into the page is named, in the page's order, the same for any
// number of threads; the page is what it was without the report.
#include <gtest/gtest.h>

#include "indexing/make_index.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/recording_run.h"
#include "support/recording_window.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::RecordingRun;
using testing::RecordingWindow;

TEST(Gaps, UnlistedFoldersAndUnreadFilesAreNamedInThePagesOrder) {
  for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
    FakeFileSystem fs;
    fs.AddFile("/t/a/1.txt", "one\r\n");
    fs.AddUnreadableFolder("/t/a/closed");
    fs.AddUnreadableFile("/t/a/secret.txt", "never shown\r\n");
    fs.AddUnreadableFolder("/t/shut.txt");  // a folder named as a text is an entry too
    fs.AddFile("/t/b/2.txt", "two\r\n");
    fs.FailReadsAfter("/t/b/2.txt", 0);
    fs.AddUnreadableFile("/t/b/page.htm");  // not previewed: nothing to read
    fs.AddFolder("/t/gone");
    fs.AddFile("/t/z.txt", "z\r\n");
    fs.AddFolder("/out");
    // The scan's first, then the page's.
    const std::vector<std::string> expected = {
        "list /t/a/closed: Permission denied",
        "list /t/shut.txt: Permission denied",
        "read /t//a/secret.txt: Permission denied",
        "read /t//b/2.txt: Input/output error",
    };
    std::string one_page;
    for (unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE(std::string(variant->program_name) + ", " + std::to_string(threads));
      Core core(*variant, fs);
      core.threads(threads);
      RecordingWindow window("/t/", "/out");
      RecordingRun gaps;
      EXPECT_EQ(MakeIndex(core, window, gaps).result, MakeIndexOutcome::Result::kWritten);
      EXPECT_EQ(gaps.gap_lines, expected);
      const std::string page = fs.committed["/out/mstext.htm"];
      // The unreadable file keeps its size and gets the empty preview.
      EXPECT_NE(page.find("secret.txt </a> -- size = 13Byte\r\n<p class=\"prev\">\r\n\r\n</p>"),
                std::string::npos);
      if (one_page.empty()) one_page = page;
      EXPECT_TRUE(page == one_page);
    }
  }
}

// A folder or wanted file whose listed name is not its own (brenfold-legacy's code page
// cannot spell it) and that has no short name to reach it by, on a volume that keeps none,
// is left out and named where the scan meets it; other entries go on.
TEST(Gaps, EntriesThatNothingReachesAreLeftOutAndNamed) {
  for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
    FakeFileSystem fs(platform::kWindowsPathRules);
    fs.AddFile("C:\\t\\a.txt", "a\r\n");
    fs.AddFile("C:\\t\\x\\in.txt", "in\r\n");
    fs.ListWithNameNotItsOwn("C:\\t\\x", "sub??", false);
    fs.AddFile("C:\\t\\y.txt", "y\r\n");
    fs.ListWithNameNotItsOwn("C:\\t\\y.txt", "??.txt", false);
    fs.AddFile("C:\\t\\z.doc");  // not wanted: nothing is lost
    fs.ListWithNameNotItsOwn("C:\\t\\z.doc", "?.doc", false);
    fs.AddFolder("C:\\out");
    for (unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE(std::string(variant->program_name) + ", " + std::to_string(threads));
      Core core(*variant, fs, "windows-1252", "en_US.UTF-8", platform::kWindowsPathRules);
      core.threads(threads);
      RecordingWindow window("C:\\t", "C:\\out");
      RecordingRun gaps;
      EXPECT_EQ(MakeIndex(core, window, gaps).result, MakeIndexOutcome::Result::kWritten);
      EXPECT_EQ(gaps.gap_lines, (std::vector<std::string>{"unreachable C:\\t\\sub??",
                                                          "unreachable C:\\t\\??.txt"}));
      EXPECT_EQ(window.box, (std::vector<std::string>{"\\a.txt"}));
    }
  }
}

}  // namespace
}  // namespace brenfold
