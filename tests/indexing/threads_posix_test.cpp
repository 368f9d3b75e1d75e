// Several threads on the real file system: links, loops, odd files and paths near the
// platform's limit give the page and found list that one thread gives, on the workers'
// small stacks.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "indexing/find_text_files.h"
#include "indexing/make_index_file.h"
#include "support/core.h"
#include "support/found_list_of.h"
#include "support/scan.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FindTextFiles;
using testing::FoundListOf;
using testing::ReadFile;
using testing::TempDir;

void MakeTree(const TempDir& dir) {
  dir.Write("t/b.txt", "bee\r\n");
  dir.Write("t/z/2.txt", "two\nlines\n");
  dir.Write("t/z/1.txt", "one\rline\r");
  dir.Write("t/A.TXT", "a\r\n\r\nafter the blank\r\n");
  dir.Write("t/c.doc", "");
  dir.Write("t/MSTEXT.HTM", "");
  dir.Write("t/y/x.htm", "");
  dir.Write("t/old.txt/n.txt", "n");
  dir.Write("t/sub/mstext.htm", "");
  dir.Write("t/sub/\xE3\x81\x82.txt", "\xE3\x81\x82\r\n");  // あ
  dir.Write("t/sub/\xFF\xFE.txt", "not UTF-8");
  for (int i = 0; i < 300; ++i) {
    dir.Write("t/many/d" + std::to_string(i % 17) + "/f" + std::to_string(i) + ".txt",
              "file " + std::to_string(i) + "\r\nsecond line\r\n");
  }
  // Links: a loop, a diamond, a way into a folder that the text folder lists itself.
  ASSERT_EQ(::symlink("..", (dir / "t/sub/up").c_str()), 0);
  ASSERT_EQ(::symlink("../z", (dir / "t/y/to-z").c_str()), 0);
  ASSERT_EQ(::symlink("../many/d3", (dir / "t/y/to-d3.txt").c_str()), 0);
  ASSERT_EQ(::symlink("../../y", (dir / "t/many/d5/to-y").c_str()), 0);
  // Files that must never be waited for or read without end.
  ASSERT_EQ(::mkfifo((dir / "t/pipe.txt").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "t/zero.txt").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "t/dangling.txt").c_str()), 0);
  // A folder whose subfolders fit the platform's path limit by one way but not by another:
  // the first way the scan reaches it decides what it contributes.
  const std::string long_name(200, 'L');
  std::string deep = "t/long";
  while ((dir / deep).size() + long_name.size() < PATH_MAX - 300) deep += "/" + long_name;
  dir.MakeFolder(deep);
  // The deepest calls a worker makes, on its small stack: previews converted from other
  // character sets at the end of a path near the limit.
  dir.Write(deep + "/utf16.txt", std::string("\xFF\xFEu\0t\0f\0\r\0\n\0", 12));
  dir.Write(deep + "/sjis.txt", "\x93\xFA\x96\x7B\x8C\xEA" + std::string(3000, 'x') + "\r\n");
  ASSERT_EQ(::symlink((dir / "t/near").c_str(), (dir / deep + "/to-near").c_str()), 0);
  std::string near = "t/near";
  for (int level = 0; level < 4; ++level) {
    near += "/" + std::string(90, static_cast<char>('a' + level));
    dir.Write(near + "/f.txt", "level " + std::to_string(level) + "\r\n");
  }
}

TEST(ThreadsOnTheRealFileSystem, PagesAndFoundListsAreTheSameForAnyNumberOfThreads) {
  TempDir dir;
  MakeTree(dir);
  dir.MakeFolder("out");
  const auto file_system = platform::MakeNativeFileSystem();
  for (const char* charset : {"UTF-8", "EUC-JP"}) {
    for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
      std::vector<std::string> first_found;
      std::string first_page;
      for (unsigned threads : {1u, 2u, 8u, 1u}) {
        Core core(*variant, *file_system, charset, "en_US.UTF-8");
        core.threads(threads);
        std::vector<std::string> found;
        FindTextFiles(core, dir / "t", "", found);
        ASSERT_TRUE(
            MakeIndexFile(core, FoundListOf(found), dir / "t", dir / "out", PageForm::kClassic));
        const std::string page = ReadFile(dir / "out/mstext.htm");
        const std::string where = std::string(charset) + ", " + std::string(variant->program_name) +
                                  ", " + std::to_string(threads) + " threads";
        if (first_page.empty()) {
          ASSERT_GT(found.size(), 300u) << where;
          first_found = found;
          first_page = page;
          continue;
        }
        EXPECT_EQ(found, first_found) << where;
        EXPECT_TRUE(page == first_page) << where;
      }
    }
  }
}

// The files the process holds open, as /proc tells.
std::size_t OpenFiles() {
  std::size_t open = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++open;
  }
  return open;
}

// Each thread holds the folder it listed last open for its next listing, which opens its
// subfolder by name there: a chain of folders and a tree with links leave no folder open,
// and the found list is the one by paths.
TEST(ThreadsOnTheRealFileSystem, FoldersHeldForTheNextListingAreAllClosed) {
  TempDir dir;
  MakeTree(dir);
  std::string chain = "t/chain";
  for (int level = 0; level < 50; ++level) {
    chain += "/level" + std::to_string(level);
    dir.Write(chain + "/a.txt", "text\r\n");
  }
  const auto file_system = platform::MakeNativeFileSystem();
  const std::size_t before = OpenFiles();
  std::vector<std::string> first;
  for (unsigned threads : {1u, 8u, 64u}) {
    Core core(kBrenfold, *file_system);
    core.threads(threads);
    std::vector<std::string> found;
    FindTextFiles(core, dir / "t", "", found);
    EXPECT_EQ(OpenFiles(), before) << threads;
    if (first.empty()) first = found;
    EXPECT_EQ(found, first) << threads;
  }
  EXPECT_EQ(std::count_if(first.begin(), first.end(),
                          [](const std::string& path) { return path.find("/chain/") == 0; }),
            50);
}

}  // namespace
}  // namespace brenfold
