// The scan on the real file system of POSIX systems: symbolic links, a named pipe, and names
// that are no UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "indexing/find_text_files.h"
#include "support/scan.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using testing::Found;
using testing::Scan;
using testing::TempDir;

// The same rules on the real file system, where names, links and modes are real.
TEST(FindTextFiles, RealTreeWithHiddenFilesOddNamesAndLinks) {
  TempDir dir;
  dir.Write("t/.hidden.txt", "");
  dir.Write("t/.txt", "");
  dir.Write("t/a.", "");
  dir.Write("t/a", "");
  dir.Write("t/mstext.html", "");
  dir.Write("t/sub/MsText.Htm", "");
  dir.Write("t/sub/mstext.htm", "");
  dir.Write("t/sub/x.MHT", "");
  dir.Write("t/sub/\xE3\x81\x82.txt", "");  // あ
  dir.Write("t/sub/\xFF\xFE.txt", "");      // not UTF-8: kept as it is
  ASSERT_EQ(::symlink("..", (dir / "t/sub/up").c_str()), 0);
  ASSERT_EQ(::symlink("sub/x.MHT", (dir / "t/link.htm").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "t/dangling.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "t/pipe.txt").c_str(), 0644), 0);

  auto file_system = platform::MakeNativeFileSystem();
  Found found = Scan(kBrenfold, *file_system, dir / "t");
  // The subfolder comes first; its own entries are sorted among themselves.
  ASSERT_EQ(found.size(), 9u);
  const Found sub(found.begin(), found.begin() + 3);
  EXPECT_EQ(sub, (Found{"/sub/x.MHT", "/sub/\xE3\x81\x82.txt", "/sub/\xFF\xFE.txt"}));
  // The link "up" leads back to the text folder and is not entered again.
  Found own(found.begin() + 3, found.end());
  std::sort(own.begin(), own.end());
  EXPECT_EQ(own, (Found{"/.hidden.txt", "/.txt", "/dangling.txt", "/link.htm", "/mstext.html",
                        "/pipe.txt"}));
}

// Diamonds of real links: every file is found once, by the first way that reaches it.
TEST(FindTextFiles, RealLinkDiamondsGiveEachFileOnce) {
  TempDir dir;
  constexpr int kLevels = 12;
  for (int level = 0; level <= kLevels; ++level) {
    const std::string folder = "t/d" + std::to_string(level);
    dir.Write(folder + "/f" + std::to_string(level) + ".txt", "");
    if (level == kLevels) break;
    const std::string next = "../d" + std::to_string(level + 1);
    ASSERT_EQ(::symlink(next.c_str(), (dir / folder + "/a").c_str()), 0);
    ASSERT_EQ(::symlink(next.c_str(), (dir / folder + "/b").c_str()), 0);
  }
  ASSERT_EQ(::symlink("..", (dir / "t/d0/up").c_str()), 0);  // back to the top: a loop

  auto file_system = platform::MakeNativeFileSystem();
  for (const std::string& text_folder : {dir / "t", dir / "t/d0"}) {
    Found names;
    for (const std::string& entry : Scan(kBrenfold, *file_system, text_folder)) {
      names.push_back(entry.substr(entry.find_last_of('/') + 1));
    }
    std::sort(names.begin(), names.end());
    Found expected;
    for (int level = 0; level <= kLevels; ++level)
      expected.push_back("f" + std::to_string(level) + ".txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << text_folder;
  }
}

}  // namespace
}  // namespace brenfold
