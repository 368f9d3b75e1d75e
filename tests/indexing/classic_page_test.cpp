/*
 * Checks the page writer by comparing whole pages, or telling pieces of them, with text spelled
 * out here. Tests that need real folders go through the fixture's Write and read the page back
 * from a temporary directory. The others hand a FakeFileSystem to a Core, call MakeIndexFile, and
 * look at what was committed, how much was read, or how large the writes were. The fake is also
 * told to fail writes or reads part way, which shows what a page that cannot be finished or a text
 * that cannot be read leaves behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "indexing/make_index_file.h"
#include "support/classic_page_fixture.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/found_list_of.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using testing::ClassicPage;
using testing::Core;
using testing::Entries;
using testing::FakeFileSystem;
using testing::FoundListOf;
using testing::ReadFile;

// Compared byte for byte, so each line needs its "\r\n". "UTF-8" stands here once, in the meta
// line, and the code page test relies on that when it swaps the name.
const char kHead[] =
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"
    "<title>TEXT File index</title>\r\n"
    "<style type=\"text/css\">\r\n"
    "<!--\r\n"
    "h1 {\r\n"
    "  background-color: #80b0ff;\r\n"
    "  text-align: left;\r\n"
    "  font-weight: bold;\r\n"
    "  border-bottom: 3px dotted #404080;\r\n"
    "  padding: 4px 4px 1px 4px;\r\n"
    "}\r\n"
    ".prev {\r\n"
    "  background-color: #E5EBFF;\r\n"
    "  padding: 4px 4px 4px 4px;\r\n"
    "}\r\n"
    "-->\r\n"
    "</style>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<h1>TEXT File Index.</h1>\r\n"
    "<ul type=\"square\">\r\n";
const char kTail[] = "</ul>\r\n</body>\r\n</html>\r\n";

// Pages written into their text folder, whose links are the same on every platform.
TEST_F(ClassicPage, OneHtmEntryMakesTwentyNineLinesExactly) {
  dir.Write("out/sub/a.htm", "0123456789");
  ASSERT_TRUE(Write(Entries({"/sub/a.htm"}), dir / "out"));
  const std::string page = ReadFile(page_path);
  EXPECT_EQ(page, std::string(kHead) +
                      "<li>\r\n"
                      "<a href=\"./sub/a.htm\"> a.htm </a> -- size = 10Byte\r\n"
                      "</li>\r\n" +
                      kTail);
  // The head has 23 lines, the entry 3 and the tail 3, which makes 29. Each comparison adds 0 or
  // 1.
  std::size_t lines = 0;
  for (char c : page) lines += c == '\n';
  EXPECT_EQ(lines, 29u);
}

// The charset handed to Core is the locale's spelling, and the page must show the declared one:
// "eucJP" becomes "EUC-JP" and "SJIS" becomes "Shift_JIS".
TEST_F(ClassicPage, ThePageDeclaresItsCodePageInBothBuilds) {
  FakeFileSystem fake;
  fake.AddFolder("/out");
  fake.AddFile("/t/a.htm");
  const struct {
    const Variant& variant;
    const char* charset;
    const char* declared;
  } cases[] = {
      {kBrenfold, "UTF-8", "UTF-8"},
      {kBrenfold, "eucJP", "EUC-JP"},
      {kBrenfold, "ISO-8859-1", "ISO-8859-1"},
      {kBrenfoldLegacy, "UTF-8", "UTF-8"},  // the legacy build writes the locale's bytes too
      {kBrenfoldLegacy, "EUC-JP", "EUC-JP"},
      {kBrenfoldLegacy, "SJIS", "Shift_JIS"},
  };
  for (const auto& c : cases) {
    const Core fake_core(c.variant, fake, c.charset);
    ASSERT_TRUE(MakeIndexFile(fake_core, Entries({"/a.htm"}), "/t", "/out", PageForm::kClassic));
    // The 5 is the length of "UTF-8", so only the name in the meta line changes and the rest of
    // the head must stay the same for both variants.
    const std::string expected_head =
        std::string(kHead).replace(std::string_view(kHead).find("UTF-8"), 5, c.declared);
    // Looked at inside the loop because each case writes to the same path.
    EXPECT_EQ(fake.committed["/out/mstext.htm"],
              expected_head +
                  "<li>\r\n<a href=\"../t/a.htm\"> a.htm </a> -- size = 0Byte\r\n</li>\r\n" + kTail)
        << c.variant.program_name << " " << c.charset;
  }
}

TEST_F(ClassicPage, TxtEntriesGetAPreviewBlockAndOthersNone) {
  // Two lines of three letters with their line ends make the 10 bytes expected below. The mixed
  // case of ".Txt" must still earn a preview.
  dir.Write("out/a.Txt", "one\r\ntwo\r\n");
  dir.Write("out/b.HTML", "x");
  dir.Write("out/c.mht", "x");
  // A folder with a text file's name keeps its entry, with size 0 and an empty preview, just like
  // the empty file after it.
  dir.MakeFolder("out/old.txt");
  dir.Write("out/empty.txt", "");
  // A text folder ending in a separator doubles it in each source path; that still works.
  ASSERT_TRUE(
      Write(Entries({"/a.Txt", "/b.HTML", "/c.mht", "/old.txt", "/empty.txt"}), dir / "out/"));
  EXPECT_EQ(ReadFile(page_path),
            std::string(kHead) +
                "<li>\r\n<a href=\"./a.Txt\"> a.Txt </a> -- size = 10Byte\r\n"
                "<p class=\"prev\">\r\none<br>two<br>\r\n</p>\r\n</li>\r\n"
                "<li>\r\n<a href=\"./b.HTML\"> b.HTML </a> -- size = 1Byte\r\n</li>\r\n"
                "<li>\r\n<a href=\"./c.mht\"> c.mht </a> -- size = 1Byte\r\n</li>\r\n"
                "<li>\r\n<a href=\"./old.txt\"> old.txt </a> -- size = 0Byte\r\n"
                "<p class=\"prev\">\r\n\r\n</p>\r\n</li>\r\n"
                "<li>\r\n<a href=\"./empty.txt\"> empty.txt </a> -- size = 0Byte\r\n"
                "<p class=\"prev\">\r\n\r\n</p>\r\n</li>\r\n" +
                kTail);
}

TEST_F(ClassicPage, EachRunLooksEntriesUpAfreshWhereverTheyStand) {
  dir.Write("t/a/x.txt", "ax\r\n");
  dir.Write("t/b/y.txt", "by\r\n");
  // "/a/x.txt" comes back after an entry from another folder, so the writer has to return to a
  // folder it had already left.
  const FoundList found = Entries({"/a/x.txt", "/b/y.txt", "/a/x.txt"});
  ASSERT_TRUE(Write(found, dir / "t"));
  std::string page = ReadFile(page_path);
  EXPECT_NE(page.find("x.txt </a> -- size = 4Byte\r\n<p class=\"prev\">\r\nax<br>"),
            std::string::npos);
  EXPECT_NE(page.find("y.txt </a> -- size = 4Byte\r\n<p class=\"prev\">\r\nby<br>"),
            std::string::npos);

  // The folder is replaced between two runs: the second run sees the new one.
  std::filesystem::rename(dir / "t/a", dir / "t/gone");
  // Eight letters and a line end give 10 bytes against the earlier 4, so a size or preview kept
  // from the first run would show.
  dir.Write("t/a/x.txt", "new text\r\n");
  ASSERT_TRUE(Write(found, dir / "t"));
  page = ReadFile(page_path);
  EXPECT_NE(page.find("size = 10Byte\r\n<p class=\"prev\">\r\nnew text<br>"), std::string::npos);

  // A relative text folder is taken against the current folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const bool written = Write(Entries({"/b/y.txt"}), "t");
  // The current folder belongs to the whole process. It is put back before the result is asserted,
  // since a failing ASSERT leaves the test at once and later tests would run in the wrong place.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(written);
  EXPECT_NE(ReadFile(page_path).find("size = 4Byte\r\n<p class=\"prev\">\r\nby<br>"),
            std::string::npos);
}

TEST_F(ClassicPage, AMissingOutputFolderOrAFolderNamedLikeThePageFails) {
  platform::IoError error;
  EXPECT_FALSE(MakeIndexFile(core, Entries({"/a.htm"}), dir / "t", dir / "nowhere",
                             PageForm::kClassic, &error));
  EXPECT_FALSE(error.reason.empty());
  // A folder now holds the page's name, so the finished page cannot take it. The listing below
  // also shows that no temporary file stays behind.
  dir.MakeFolder("out/mstext.htm");
  EXPECT_FALSE(Write(Entries({"/a.htm"}), dir / "t"));
  EXPECT_EQ(OutputFolder(), std::vector<std::string>{"mstext.htm"});
}

TEST_F(ClassicPage, AFailedWriteIsNeverCommitted) {
  FakeFileSystem fake;
  fake.AddFolder("/out");
  fake.fail_writes_after = 100;
  const Core fake_core(kBrenfold, fake);
  platform::IoError error;
  EXPECT_FALSE(
      MakeIndexFile(fake_core, Entries({"/a.htm"}), "/t", "/out", PageForm::kClassic, &error));
  EXPECT_EQ(error.reason, "No space left on device");
  // Nothing may appear under the page's name, not even the part written before the failure.
  EXPECT_TRUE(fake.committed.empty());
}

TEST_F(ClassicPage, AfterAFailedWriteNothingMoreIsLookedUpOrRead) {
  FakeFileSystem fake;
  fake.AddFolder("/out");
  std::vector<std::string> found;
  for (int i = 0; i < 20000; ++i) {
    found.push_back("/f" + std::to_string(i) + ".txt");
    fake.AddFile("/t" + found.back(), "xyz\r\n");
  }
  fake.fail_writes_after = 0;  // the first block that reaches the file fails
  const Core fake_core(kBrenfold, fake);
  EXPECT_FALSE(MakeIndexFile(fake_core, FoundListOf(found), "/t", "/out", PageForm::kClassic));
  // All the texts together are 100000 bytes and the bound is half of that. It is not zero because
  // previews may be read before the first block goes out and the failure is noticed.
  EXPECT_LT(fake.bytes_read, 20000 * 5 / 2);  // the previews after the failure were not read
}

// A line has no length limit, and none is held whole: it reaches the page's file in
// blocks, and the page is the one the whole line gives.
TEST(ClassicPageHugeLine, GoesToThePageInBlocks) {
  FakeFileSystem fake;
  fake.AddFolder("/out");
  std::string line(4 * 1024 * 1024, 'x');
  std::string shown;
  // An '&' at every thousandth place makes the shown line longer than the one read, as each
  // becomes five characters, so blocks of input and output do not line up.
  for (std::size_t i = 0; i < line.size(); i += 1000) line[i] = '&';
  for (char c : line) shown += c == '&' ? "&amp;" : std::string(1, c);
  fake.AddFile("/t/big.txt", line + "\r\nL2\r\n");
  const Core core(kBrenfold, fake);
  ASSERT_TRUE(MakeIndexFile(core, Entries({"/big.txt"}), "/t", "/out", PageForm::kClassic));
  const std::string& page = fake.committed["/out/mstext.htm"];
  EXPECT_NE(page.find("<p class=\"prev\">\r\n" + shown + "<br>L2<br>\r\n</p>\r\n</li>\r\n"),
            std::string::npos);
  // The line alone is over 4 MiB, so a writer that gathered it whole and wrote it at once would
  // exceed this 1 MiB bound.
  EXPECT_LE(fake.largest_write, 1024u * 1024u);
}

// A read that fails when much of a huge line has already gone to the page's file still
// leaves the empty preview line: the page is the one a file that could not be read at all
// gives, and the entries after it stand where they belong.
TEST(ClassicPageHugeLine, AReadFailingPartWayLeavesTheEmptyPreview) {
  // Builds a fresh fake for each call, so neither pages nor counts carry over. `truncations` may
  // be null. It uses EXPECT because ASSERT cannot return from a function that gives back a value.
  auto page_with = [](long fail_after, long* truncations) {
    FakeFileSystem fake;
    fake.AddFolder("/out");
    fake.AddFile("/t/a.txt", "A\r\n");
    fake.AddFile("/t/big.txt", std::string(4 * 1024 * 1024, 'x') + "\r\n");
    fake.AddFile("/t/z.txt", "Z\r\n");
    fake.FailReadsAfter("/t/big.txt", fail_after);
    const Core core(kBrenfold, fake);
    EXPECT_TRUE(MakeIndexFile(core, Entries({"/a.txt", "/big.txt", "/z.txt"}), "/t", "/out",
                              PageForm::kClassic));
    if (truncations != nullptr) *truncations = fake.truncations;
    return fake.committed["/out/mstext.htm"];
  };
  // The page to match: no byte of the big file can be read, yet its size still shows as 4 MiB plus
  // the 2 bytes of the line end.
  const std::string unreadable = page_with(0, nullptr);
  EXPECT_NE(unreadable.find("big.txt </a> -- size = 4194306Byte\r\n<p class=\"prev\">\r\n\r\n</p>"
                            "\r\n</li>\r\n<li>\r\n"),
            std::string::npos);
  EXPECT_NE(unreadable.find("<p class=\"prev\">\r\nZ<br>\r\n</p>"), std::string::npos);
  for (long fail_after : {16 * 1024L, 100 * 1024L, 3 * 1024 * 1024L}) {
    long truncations = 0;
    EXPECT_EQ(page_with(fail_after, &truncations), unreadable) << fail_after;
    // Only the 3 MiB case is sure to have reached the file, being past the largest single write
    // allowed above. The shorter ones may still be held in memory, with nothing to cut back.
    if (fail_after > 1024 * 1024) {
      EXPECT_GT(truncations, 0);  // it had gone to the file
    }
  }
}

TEST_F(ClassicPage, AReplacementFileTakenBackGoesOnFromThere) {
  platform::IoError error;
  std::unique_ptr<platform::ReplacementFile> file =
      file_system->StartReplacement(page_path, &error);
  ASSERT_NE(file, nullptr) << error.reason;
  ASSERT_TRUE(file->Write("0123456789", 10, &error)) << error.reason;
  // Keeps "0123". The next write has to start at 4: going on from 10 would leave a gap instead of
  // giving "0123ab".
  ASSERT_TRUE(file->TruncateTo(4, &error)) << error.reason;
  ASSERT_TRUE(file->Write("ab", 2, &error)) << error.reason;
  ASSERT_TRUE(file->Commit(&error)) << error.reason;
  EXPECT_EQ(ReadFile(page_path), "0123ab");
}

TEST_F(ClassicPage, AnEmptyOutputFolderTextWritesToTheRoot) {
  FakeFileSystem fake;
  fake.AddFile("/t/a.htm");
  const Core fake_core(kBrenfold, fake);
  EXPECT_TRUE(MakeIndexFile(fake_core, Entries({"/a.htm"}), "/t", "", PageForm::kClassic));
  // The page lands at the root, not in the current folder, where a relative folder text would
  // lead.
  EXPECT_EQ(fake.committed.count("/mstext.htm"), 1u);
}

}  // namespace
}  // namespace brenfold
