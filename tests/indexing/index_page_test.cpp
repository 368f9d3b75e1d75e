/*
 * Makes index pages with MakeIndexFile and compares the bytes that reach mstext.htm, from entry
 * markup, previews and sizes to what remains after a failure. Most tests put files under t in a
 * temporary folder, call the fixture's Write, which uses the native file system, and read the page
 * back. Where a test needs failing reads or writes, huge input or another charset, it builds its
 * own Core on a FakeFileSystem and looks in the committed map, which stays empty when a write
 * fails.
 */
#include "indexing/index_page.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::ReadFile;
using testing::TempDir;

// What every expected page starts with, byte for byte: 23 lines, each ended by CR LF. A change to
// the page's head or style must be made here as well.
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

std::vector<std::string> Entries(std::initializer_list<const char*> entries) {
  return {entries.begin(), entries.end()};
}

class IndexPage : public ::testing::Test {
 protected:
  // Members are built in the order they are declared: core takes *file_system and page_path takes
  // dir, so each must stay below what it uses.
  TempDir dir;
  std::unique_ptr<platform::FileSystem> file_system = platform::MakeNativeFileSystem();
  Core core{kBrenfold, *file_system};
  std::string page_path = dir / "out/mstext.htm";

  // The output folder has to exist before a run, since MakeIndexFile fails on a missing one and
  // does not make it.
  void SetUp() override { dir.MakeFolder("out"); }
  // The entries in found begin with a separator and are joined to text_folder; reason may stay
  // null when the caller does not want the text of a failure.
  bool Write(const std::vector<std::string>& found, const std::string& text_folder,
             std::string* reason = nullptr) {
    return MakeIndexFile(core, found, text_folder, dir / "out", reason);
  }
  // Every file left in the output folder, so that a stray temporary file shows.
  std::vector<std::string> OutputFolder() const {
    // A directory iterator gives names in no fixed order, so the tests compare this list only
    // where a single name is expected.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(IndexPage, OneHtmEntryMakesTwentyNineLinesExactly) {
  dir.Write("t/sub/a.htm", "0123456789");
  ASSERT_TRUE(Write(Entries({"/sub/a.htm"}), dir / "t"));
  const std::string page = ReadFile(page_path);
  EXPECT_EQ(page, std::string(kHead) +
                      "<li>\r\n"
                      "<a href=\"./sub/a.htm\"> a.htm </a> -- size = 10Byte\r\n"
                      "</li>\r\n" +
                      kTail);
  std::size_t lines = 0;
  for (char c : page) lines += c == '\n';
  // 23 lines of head, 3 for the entry and 3 of tail.
  EXPECT_EQ(lines, 29u);
}

TEST_F(IndexPage, ThePageDeclaresItsCodePageInBothBuilds) {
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
    ASSERT_TRUE(MakeIndexFile(fake_core, Entries({"/a.htm"}), "/t", "/out"));
    // The head names its charset once, in the meta line, so replacing the first five characters
    // that read UTF-8 gives the head for the declared name.
    const std::string expected_head =
        std::string(kHead).replace(std::string_view(kHead).find("UTF-8"), 5, c.declared);
    EXPECT_EQ(fake.committed["/out/mstext.htm"],
              expected_head +
                  "<li>\r\n<a href=\"./a.htm\"> a.htm </a> -- size = 0Byte\r\n</li>\r\n" + kTail)
        << c.variant.program_name << " " << c.charset;
  }
}

TEST_F(IndexPage, TxtEntriesGetAPreviewBlockAndOthersNone) {
  dir.Write("t/a.Txt", "one\r\ntwo\r\n");
  dir.Write("t/b.HTML", "x");
  dir.Write("t/c.mht", "x");
  // A folder with a text file's name is listed like an empty text file: size 0 and a preview block
  // with nothing in it.
  dir.MakeFolder("t/old.txt");
  dir.Write("t/empty.txt", "");
  // A text folder ending in a separator doubles it in each source path; that still works.
  ASSERT_TRUE(
      Write(Entries({"/a.Txt", "/b.HTML", "/c.mht", "/old.txt", "/empty.txt"}), dir / "t/"));
  // The ending is matched without regard to case, so a.Txt gets a preview. Its size counts the
  // line ends, 3 + 2 + 3 + 2 = 10, while the preview shows each of them as <br>.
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

TEST_F(IndexPage, NamesFromOutsideNeverActAsMarkup) {
  dir.Write("t/<img src=x onerror=alert(1)>.txt", "<script>alert(2)</script>\r\n");
  ASSERT_TRUE(Write(Entries({"/<img src=x onerror=alert(1)>.txt"}), dir / "t"));
  const std::string page = ReadFile(page_path);
  // Neither the head nor the tail holds these tags, so the whole page can be searched: a hit could
  // only come from the file's name or its text.
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"./&lt;img src=x onerror=alert(1)&gt;.txt\"> "
                      "&lt;img src=x onerror=alert(1)&gt;.txt </a> -- size = 27Byte"),
            std::string::npos);
}

TEST_F(IndexPage, SizesAreTheLowThirtyTwoBitsReadAsSigned) {
  // The size is cut to 32 bits and its top bit taken as the sign. For 3g, 3221225472 - 4294967296
  // gives -1073741824; 4g has only zeros in its low 32 bits; 5g leaves 5368709120 - 4294967296 =
  // 1073741824.
  const struct {
    const char* name;
    off_t length;
    std::int32_t printed;
  } cases[] = {
      {"small", 1234, 1234},
      {"2g", off_t{1} << 31, -2147483648},
      {"3g", off_t{3} << 30, -1073741824},
      {"4g", off_t{4} << 30, 0},
      {"5g", off_t{5} << 30, 1073741824},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write(c.name, "");
    ASSERT_EQ(::truncate(path.c_str(), c.length), 0);  // sparse: takes no room
    EXPECT_EQ(GetFileSizeOf(*file_system, path), c.printed) << c.name;
  }
  // What has no size as a file, be it a folder or a missing path, gives 0 and no error, while a
  // link gives the size of the file it leads to.
  EXPECT_EQ(GetFileSizeOf(*file_system, dir.MakeFolder("folder.txt")), 0);
  EXPECT_EQ(GetFileSizeOf(*file_system, dir / "missing"), 0);
  ASSERT_EQ(::symlink("small", (dir / "link").c_str()), 0);
  EXPECT_EQ(GetFileSizeOf(*file_system, dir / "link"), 1234);
}

TEST_F(IndexPage, EachRunLooksEntriesUpAfreshWhereverTheyStand) {
  dir.Write("t/a/x.txt", "ax\r\n");
  dir.Write("t/b/y.txt", "by\r\n");
  // The first entry comes again after one from another folder, so the run has to go back to a
  // folder it has already left.
  const std::vector<std::string> found = Entries({"/a/x.txt", "/b/y.txt", "/a/x.txt"});
  ASSERT_TRUE(Write(found, dir / "t"));
  std::string page = ReadFile(page_path);
  EXPECT_NE(page.find("x.txt </a> -- size = 4Byte\r\n<p class=\"prev\">\r\nax<br>"),
            std::string::npos);
  EXPECT_NE(page.find("y.txt </a> -- size = 4Byte\r\n<p class=\"prev\">\r\nby<br>"),
            std::string::npos);

  // The folder is replaced between two runs: the second run sees the new one.
  std::filesystem::rename(dir / "t/a", dir / "t/gone");
  // The old folder lives on as t/gone, so anything still held on it would go on giving ax and 4
  // bytes. Only a fresh lookup of the path finds the 10 bytes of the new file.
  dir.Write("t/a/x.txt", "new text\r\n");
  ASSERT_TRUE(Write(found, dir / "t"));
  page = ReadFile(page_path);
  EXPECT_NE(page.find("size = 10Byte\r\n<p class=\"prev\">\r\nnew text<br>"), std::string::npos);

  // A relative text folder is taken against the current folder.
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const bool written = Write(Entries({"/b/y.txt"}), "t");
  // The current folder belongs to the whole process and a failed ASSERT leaves the test at once,
  // so it is put back before the result is checked.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(written);
  EXPECT_NE(ReadFile(page_path).find("size = 4Byte\r\n<p class=\"prev\">\r\nby<br>"),
            std::string::npos);
}

// Makes folders one below the other from an open folder, as no whole path could, and a
// file at the bottom; returns the entry path below `top`.
std::string MakeDeepFile(const std::string& top, std::size_t depth) {
  // Each call names just one level relative to the open folder, 200 bytes, so no call meets the
  // limit on a whole path however deep the tree gets.
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  std::string entry;
  const std::string name(200, 'd');
  for (std::size_t level = 0; level < depth; ++level) {
    ::mkdirat(fd, name.c_str(), 0755);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    // The parent is closed once its child is open, so at most two folders are open at a time.
    fd = next;
    entry += "/" + name;
  }
  const int file = ::openat(fd, "a.txt", O_WRONLY | O_CREAT, 0644);
  EXPECT_EQ(::write(file, "text\r\n", 6), 6);
  ::close(file);
  ::close(fd);
  return entry + "/a.txt";
}

TEST_F(IndexPage, AnEntryPathTooLongForThePlatformHasNoSizeAndAnEmptyPreview) {
  // 25 levels of 201 bytes each and the 6 of /a.txt make an entry of 5031 bytes, more than the
  // 4096 that Linux takes in one path.
  const std::string entry = MakeDeepFile(dir.MakeFolder("t"), 25);  // over 5000 bytes
  // The run still succeeds: an entry that cannot be looked up loses its size and its preview, not
  // the page.
  ASSERT_TRUE(Write({entry}, dir / "t"));
  EXPECT_NE(ReadFile(page_path).find(" a.txt </a> -- size = 0Byte\r\n<p class=\"prev\">\r\n\r\n"),
            std::string::npos);
}

TEST_F(IndexPage, AMissingOutputFolderOrAFolderNamedLikeThePageFails) {
  std::string reason;
  // No a.htm is ever made under t, here or in the tests below. A missing source is no failure, it
  // is just listed with size 0, so what fails here is the output side.
  EXPECT_FALSE(MakeIndexFile(core, Entries({"/a.htm"}), dir / "t", dir / "nowhere", &reason));
  EXPECT_FALSE(reason.empty());
  dir.MakeFolder("out/mstext.htm");
  EXPECT_FALSE(Write(Entries({"/a.htm"}), dir / "t"));
  EXPECT_EQ(OutputFolder(), std::vector<std::string>{"mstext.htm"});
}

TEST_F(IndexPage, AReadOnlyPageStaysAsItWas) {
  dir.Write("out/mstext.htm", "old page");
  // Putting a new file in the old one's place needs rights on the folder, not on the file, so mode
  // 0444 protects the page only because the writer heeds it.
  ASSERT_EQ(::chmod(page_path.c_str(), 0444), 0);
  EXPECT_FALSE(Write(Entries({"/a.htm"}), dir / "t"));  // also when running as root
  EXPECT_EQ(ReadFile(page_path), "old page");
  EXPECT_EQ(OutputFolder(), std::vector<std::string>{"mstext.htm"});
}

TEST_F(IndexPage, AFullDiskLeavesTheOldPageAndNoTemporaryFile) {
  dir.Write("out/mstext.htm", "old page");
  std::vector<std::string> found;
  // An entry takes more than 60 bytes on the page, so 2000 of them come to over 120000, far beyond
  // the 16384 allowed below.
  for (int i = 0; i < 2000; ++i) found.push_back("/file" + std::to_string(i) + ".htm");

  // A file size limit makes the kernel refuse the write as a full disk would.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  // Only the soft limit is lowered. The hard one stays, as a process without privileges could not
  // raise it again afterwards.
  limited.rlim_cur = 16 * 1024;
  // By default SIGXFSZ ends the process; with the signal ignored, the write past the limit returns
  // an error that the code can report.
  const auto previous_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::string reason;
  // The limit holds for the whole process, so nothing but this call runs under it, and both
  // settings are restored before any check can leave the test.
  const bool written = Write(found, dir / "t", &reason);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous_handler);

  EXPECT_FALSE(written);
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(ReadFile(page_path), "old page");
  EXPECT_EQ(OutputFolder(), std::vector<std::string>{"mstext.htm"});
}

TEST_F(IndexPage, AFailedWriteIsNeverCommitted) {
  FakeFileSystem fake;
  fake.AddFolder("/out");
  fake.fail_writes_after = 100;
  const Core fake_core(kBrenfold, fake);
  std::string reason;
  EXPECT_FALSE(MakeIndexFile(fake_core, Entries({"/a.htm"}), "/t", "/out", &reason));
  // The caller gets the system's text for the write that failed, and the part already written
  // never appears as a page.
  EXPECT_EQ(reason, "No space left on device");
  EXPECT_TRUE(fake.committed.empty());
}

TEST_F(IndexPage, AfterAFailedWriteNothingMoreIsLookedUpOrRead) {
  FakeFileSystem fake;
  fake.AddFolder("/out");
  std::vector<std::string> found;
  for (int i = 0; i < 20000; ++i) {
    found.push_back("/f" + std::to_string(i) + ".txt");
    fake.AddFile("/t" + found.back(), "xyz\r\n");
  }
  fake.fail_writes_after = 0;  // the first block that reaches the file fails
  const Core fake_core(kBrenfold, fake);
  EXPECT_FALSE(MakeIndexFile(fake_core, found, "/t", "/out"));
  // The files hold 20000 * 5 = 100000 bytes in all. The bound is half of that and not 0, because
  // some previews are read before the first block goes out and its failure is seen.
  EXPECT_LT(fake.bytes_read, 20000 * 5 / 2);  // the previews after the failure were not read
}

// A line has no length limit, and none is held whole: it reaches the page's file in
// blocks, and the page is the one the whole line gives.
TEST(IndexPageHugeLine, GoesToThePageInBlocks) {
  FakeFileSystem fake;
  fake.AddFolder("/out");
  std::string line(4 * 1024 * 1024, 'x');
  std::string shown;
  // 4195 characters become &, each growing from one byte to the five of &amp; on the page, so
  // escapes are spread over the whole line and blocks of input and output do not line up.
  for (std::size_t i = 0; i < line.size(); i += 1000) line[i] = '&';
  for (char c : line) shown += c == '&' ? "&amp;" : std::string(1, c);
  fake.AddFile("/t/big.txt", line + "\r\nL2\r\n");
  const Core core(kBrenfold, fake);
  ASSERT_TRUE(MakeIndexFile(core, Entries({"/big.txt"}), "/t", "/out"));
  const std::string& page = fake.committed["/out/mstext.htm"];
  EXPECT_NE(page.find("<p class=\"prev\">\r\n" + shown + "<br>L2<br>\r\n</p>\r\n</li>\r\n"),
            std::string::npos);
  // The line alone is 4 MiB before its escapes, so under this bound it must take more than four
  // writes.
  EXPECT_LE(fake.largest_write, 1024u * 1024u);
}

// A read that fails when much of a huge line has already gone to the page's file still
// leaves the empty preview line: the page is the one a file that could not be read at all
// gives, and the entries after it stand where they belong.
TEST(IndexPageHugeLine, AReadFailingPartWayLeavesTheEmptyPreview) {
  // Runs the same three entries on a new file system each time. The argument fail_after says how
  // far reads of big.txt get before they fail, with 0 meaning that none succeeds; truncations, if
  // not null, receives how often the page's file was cut back.
  auto page_with = [](long fail_after, long* truncations) {
    FakeFileSystem fake;
    fake.AddFolder("/out");
    fake.AddFile("/t/a.txt", "A\r\n");
    fake.AddFile("/t/big.txt", std::string(4 * 1024 * 1024, 'x') + "\r\n");
    fake.AddFile("/t/z.txt", "Z\r\n");
    fake.FailReadsAfter("/t/big.txt", fail_after);
    const Core core(kBrenfold, fake);
    EXPECT_TRUE(MakeIndexFile(core, Entries({"/a.txt", "/big.txt", "/z.txt"}), "/t", "/out"));
    if (truncations != nullptr) *truncations = fake.truncations;
    return fake.committed["/out/mstext.htm"];
  };
  const std::string unreadable = page_with(0, nullptr);
  // The size comes from the lookup and not from reading, so it stays 4 * 1024 * 1024 + 2 even
  // though no text could be read.
  EXPECT_NE(unreadable.find("big.txt </a> -- size = 4194306Byte\r\n<p class=\"prev\">\r\n\r\n</p>"
                            "\r\n</li>\r\n<li>\r\n"),
            std::string::npos);
  EXPECT_NE(unreadable.find("<p class=\"prev\">\r\nZ<br>\r\n</p>"), std::string::npos);
  for (long fail_after : {16 * 1024L, 100 * 1024L, 3 * 1024 * 1024L}) {
    long truncations = 0;
    EXPECT_EQ(page_with(fail_after, &truncations), unreadable) << fail_after;
    // After the smaller reads the text may still be in memory, where dropping it needs no
    // truncation, so only the 3 MiB case must show one.
    if (fail_after > 1024 * 1024) {
      EXPECT_GT(truncations, 0);  // it had gone to the file
    }
  }
}

TEST_F(IndexPage, AReplacementFileTakenBackGoesOnFromThere) {
  platform::IoError error;
  std::unique_ptr<platform::ReplacementFile> file =
      file_system->StartReplacement(page_path, &error);
  ASSERT_NE(file, nullptr) << error.reason;
  ASSERT_TRUE(file->Write("0123456789", 10));
  // Truncating must also move the write position back to 4. Were it left at 10, ab would land
  // there after a gap of six zero bytes.
  ASSERT_TRUE(file->TruncateTo(4));
  ASSERT_TRUE(file->Write("ab", 2));
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(ReadFile(page_path), "0123ab");
}

TEST_F(IndexPage, OddEntriesNamedLikeTextFilesNeverBlockTheWriter) {
  dir.MakeFolder("t/folder.txt");
  ASSERT_EQ(::mkfifo((dir / "t/pipe.txt").c_str(), 0644), 0);  // opening it would wait
  // Nothing ever opens the pipe for writing, so a run that opened entries without first checking
  // what they are would hang here and not fail.
  ASSERT_TRUE(Write(Entries({"/pipe.txt", "/folder.txt"}), dir / "t"));
  const std::string page = ReadFile(page_path);
  EXPECT_NE(page.find(" pipe.txt </a> -- size = 0Byte\r\n<p class=\"prev\">\r\n\r\n</p>"),
            std::string::npos);
  EXPECT_NE(page.find(" folder.txt </a> -- size = 0Byte\r\n<p class=\"prev\">\r\n\r\n</p>"),
            std::string::npos);
}

TEST_F(IndexPage, AnEmptyOutputFolderTextWritesToTheRoot) {
  FakeFileSystem fake;
  fake.AddFile("/t/a.htm");
  const Core fake_core(kBrenfold, fake);
  EXPECT_TRUE(MakeIndexFile(fake_core, Entries({"/a.htm"}), "/t", ""));
  // The page's name is joined to the folder with a separator, so an empty folder gives /mstext.htm
  // and not a path relative to the current folder.
  EXPECT_EQ(fake.committed.count("/mstext.htm"), 1u);
}

TEST_F(IndexPage, ALinkedPageIsReplacedNotWrittenThrough) {
  const std::string elsewhere = dir.Write("elsewhere.htm", "keep me");
  ASSERT_EQ(::symlink(elsewhere.c_str(), page_path.c_str()), 0);
  ASSERT_TRUE(Write(Entries({"/a.htm"}), dir / "t"));
  EXPECT_EQ(ReadFile(elsewhere), "keep me");
  struct stat info;
  // lstat does not follow links, so it tells whether the page itself is now a regular file; stat
  // would say so even with the link still in place.
  ASSERT_EQ(::lstat(page_path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(IndexPage, TheNewPageKeepsTheOldPagesModeOrTakesTheUsualOne) {
  ASSERT_TRUE(Write(Entries({"/a.htm"}), dir / "t"));
  struct stat info;
  ASSERT_EQ(::stat(page_path.c_str(), &info), 0);
  // The mask can only be read by setting it, so it is 0 for a moment and put back by the next
  // call. With a mask of 022 the page should have 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);  // not the 0600 of a temporary file
  ASSERT_EQ(::chmod(page_path.c_str(), 0640), 0);
  ASSERT_TRUE(Write(Entries({"/a.htm"}), dir / "t"));
  ASSERT_EQ(::stat(page_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace brenfold
