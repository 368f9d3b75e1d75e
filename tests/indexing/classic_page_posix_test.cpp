// The page writer on the real file system of POSIX systems: names Windows forbids, sparse
// files, links, named pipes, file modes, paths longer than any whole path may be, and a file
// size limit in place of a full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "indexing/entry_size.h"
#include "indexing/find_text_files.h"
#include "support/classic_page_fixture.h"

namespace brenfold {
namespace {

using testing::ClassicPage;
using testing::Entries;
using testing::FoundListOf;
using testing::ReadFile;

TEST_F(ClassicPage, NamesFromOutsideNeverActAsMarkup) {
  dir.Write("t/<img src=x onerror=alert(1)>.txt", "<script>alert(2)</script>\r\n");
  ASSERT_TRUE(Write(Entries({"/<img src=x onerror=alert(1)>.txt"}), dir / "t"));
  const std::string page = ReadFile(page_path);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"../t/&lt;img src=x onerror=alert(1)&gt;.txt\"> "
                      "&lt;img src=x onerror=alert(1)&gt;.txt </a> -- size = 27Byte"),
            std::string::npos);
}

TEST_F(ClassicPage, SizesAreTheLowThirtyTwoBitsReadAsSigned) {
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
  EXPECT_EQ(GetFileSizeOf(*file_system, dir.MakeFolder("folder.txt")), 0);
  EXPECT_EQ(GetFileSizeOf(*file_system, dir / "missing"), 0);
  ASSERT_EQ(::symlink("small", (dir / "link").c_str()), 0);
  EXPECT_EQ(GetFileSizeOf(*file_system, dir / "link"), 1234);
}

// Makes folders one below the other from an open folder, as no whole path could, and a
// file at the bottom; returns the entry path below `top`.
std::string MakeDeepFile(const std::string& top, std::size_t depth) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  std::string entry;
  const std::string name(200, 'd');
  for (std::size_t level = 0; level < depth; ++level) {
    ::mkdirat(fd, name.c_str(), 0755);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    entry += "/" + name;
  }
  const int file = ::openat(fd, "a.txt", O_WRONLY | O_CREAT, 0644);
  EXPECT_EQ(::write(file, "text\r\n", 6), 6);
  ::close(file);
  ::close(fd);
  return entry + "/a.txt";
}

TEST_F(ClassicPage, AnEntryPathTooLongForThePlatformHasNoSizeAndAnEmptyPreview) {
  const std::string entry = MakeDeepFile(dir.MakeFolder("t"), 25);  // over 5000 bytes
  ASSERT_TRUE(Write(FoundListOf({entry}), dir / "t"));
  EXPECT_NE(ReadFile(page_path).find(" a.txt </a> -- size = 0Byte\r\n<p class=\"prev\">\r\n\r\n"),
            std::string::npos);
}

TEST_F(ClassicPage, AReadOnlyPageStaysAsItWas) {
  dir.Write("out/mstext.htm", "old page");
  ASSERT_EQ(::chmod(page_path.c_str(), 0444), 0);
  EXPECT_FALSE(Write(Entries({"/a.htm"}), dir / "t"));  // also when running as root
  EXPECT_EQ(ReadFile(page_path), "old page");
  EXPECT_EQ(OutputFolder(), std::vector<std::string>{"mstext.htm"});
}

TEST_F(ClassicPage, AFullDiskLeavesTheOldPageAndNoTemporaryFile) {
  dir.Write("out/mstext.htm", "old page");
  FoundList found;
  for (int i = 0; i < 2000; ++i) found.push_back("/file" + std::to_string(i) + ".htm");

  // A file size limit makes the kernel refuse the write as a full disk would.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  limited.rlim_cur = 16 * 1024;
  const auto previous_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  platform::IoError error;
  const bool written = Write(found, dir / "t", &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous_handler);

  EXPECT_FALSE(written);
  EXPECT_FALSE(error.reason.empty());
  EXPECT_EQ(ReadFile(page_path), "old page");
  EXPECT_EQ(OutputFolder(), std::vector<std::string>{"mstext.htm"});
}

TEST_F(ClassicPage, OddEntriesNamedLikeTextFilesNeverBlockTheWriter) {
  dir.MakeFolder("t/folder.txt");
  ASSERT_EQ(::mkfifo((dir / "t/pipe.txt").c_str(), 0644), 0);  // opening it would wait
  ASSERT_TRUE(Write(Entries({"/pipe.txt", "/folder.txt"}), dir / "t"));
  const std::string page = ReadFile(page_path);
  EXPECT_NE(page.find(" pipe.txt </a> -- size = 0Byte\r\n<p class=\"prev\">\r\n\r\n</p>"),
            std::string::npos);
  EXPECT_NE(page.find(" folder.txt </a> -- size = 0Byte\r\n<p class=\"prev\">\r\n\r\n</p>"),
            std::string::npos);
}

// What the scan listed may change before the page opens it: the page shows the size of what
// it opened and the preview read from that, on one thread and on many.
TEST_F(ClassicPage, ATextFileChangedSinceItsListingShowsAsItIsWhenOpened) {
  dir.Write("t/grown.txt", "L1\r\n");
  dir.Write("t/shrunk.txt", "a long first line\r\n");
  dir.Write("t/zero.txt", "L1\r\n");
  for (unsigned threads : {1u, 4u}) {
    core.threads(threads);
    FoundList found;
    FindTextFiles(core, dir / "t", "", found);
    ASSERT_EQ(found.size(), 3u);
    dir.Write("t/grown.txt", "L1 and more\r\nL2\r\n");
    dir.Write("t/shrunk.txt", "short\r\n");
    ASSERT_EQ(::unlink((dir / "t/zero.txt").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir / "t/zero.txt").c_str()), 0);
    ASSERT_TRUE(Write(found, dir / "t"));
    const std::string page = ReadFile(page_path);
    EXPECT_NE(page.find(" grown.txt </a> -- size = 17Byte\r\n<p class=\"prev\">\r\n"
                        "L1 and more<br>L2<br>\r\n"),
              std::string::npos)
        << threads;
    EXPECT_NE(page.find(" shrunk.txt </a> -- size = 7Byte\r\n<p class=\"prev\">\r\nshort<br>\r\n"),
              std::string::npos)
        << threads;
    EXPECT_NE(page.find(" zero.txt </a> -- size = 0Byte\r\n<p class=\"prev\">\r\n\r\n</p>"),
              std::string::npos)
        << threads;
    ASSERT_EQ(::unlink((dir / "t/zero.txt").c_str()), 0);
    dir.Write("t/grown.txt", "L1\r\n");
    dir.Write("t/shrunk.txt", "a long first line\r\n");
    dir.Write("t/zero.txt", "L1\r\n");
  }
}

TEST_F(ClassicPage, ALinkedPageIsReplacedNotWrittenThrough) {
  const std::string elsewhere = dir.Write("elsewhere.htm", "keep me");
  ASSERT_EQ(::symlink(elsewhere.c_str(), page_path.c_str()), 0);
  ASSERT_TRUE(Write(Entries({"/a.htm"}), dir / "t"));
  EXPECT_EQ(ReadFile(elsewhere), "keep me");
  struct stat info;
  ASSERT_EQ(::lstat(page_path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(ClassicPage, TheNewPageKeepsTheOldPagesModeOrTakesTheUsualOne) {
  ASSERT_TRUE(Write(Entries({"/a.htm"}), dir / "t"));
  struct stat info;
  ASSERT_EQ(::stat(page_path.c_str(), &info), 0);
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
