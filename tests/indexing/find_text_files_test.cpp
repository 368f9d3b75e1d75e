#include "indexing/find_text_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using Found = std::vector<std::string>;
using testing::Core;
using testing::FakeFileSystem;
using testing::TempDir;

Found Scan(const Variant& variant, platform::FileSystem& file_system, const std::string& folder) {
  const Core core(variant, file_system);
  Found found;
  FindTextFiles(core, folder, "", found);
  return found;
}

// A text folder whose listing order is known: b.txt, folder z (2.txt then 1.txt), A.TXT,
// c.doc, MSTEXT.HTM, folder y (x.htm), and a folder old.txt (n.txt).
void AddExampleTree(FakeFileSystem& file_system) {
  file_system.AddFile("/t/b.txt");
  file_system.AddFile("/t/z/2.txt");
  file_system.AddFile("/t/z/1.txt");
  file_system.AddFile("/t/A.TXT");
  file_system.AddFile("/t/c.doc");
  file_system.AddFile("/t/MSTEXT.HTM");
  file_system.AddFile("/t/y/x.htm");
  file_system.AddFile("/t/old.txt/n.txt");
}

TEST(FindTextFiles, SubfoldersFirstThenTheFolderSortedAndFoldersWithWantedNamesListed) {
  FakeFileSystem file_system;
  AddExampleTree(file_system);
  EXPECT_EQ(Scan(kBrenfold, file_system, "/t"),
            (Found{"/z/1.txt", "/z/2.txt", "/y/x.htm", "/old.txt/n.txt", "/A.TXT", "/b.txt",
                   "/old.txt"}));
}

TEST(FindTextFiles, LegacyKeepsThePureListingOrder) {
  FakeFileSystem file_system;
  AddExampleTree(file_system);
  EXPECT_EQ(Scan(kBrenfoldLegacy, file_system, "/t"),
            (Found{"/b.txt", "/z/2.txt", "/z/1.txt", "/A.TXT", "/y/x.htm", "/old.txt/n.txt",
                   "/old.txt"}));
}

TEST(FindTextFiles, TheTextFolderTakesOneSeparatorAndAnEmptyTextIsTheRoot) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/a.txt");
  file_system.AddFile("/r.htm");
  EXPECT_EQ(Scan(kBrenfold, file_system, "/t/"), Found{"/a.txt"});
  EXPECT_EQ(Scan(kBrenfold, file_system, "/t"), Found{"/a.txt"});
  EXPECT_EQ(Scan(kBrenfold, file_system, ""), (Found{"/t/a.txt", "/r.htm"}));
}

TEST(FindTextFiles, AFolderThatCannotBeListedContributesNothingAndTheScanGoesOn) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/a/1.txt");
  file_system.AddUnreadableFolder("/t/b.txt");
  file_system.AddFile("/t/c/2.txt");
  // The unreadable folder's own name still carries a wanted extension.
  EXPECT_EQ(Scan(kBrenfold, file_system, "/t"), (Found{"/a/1.txt", "/c/2.txt", "/b.txt"}));
  EXPECT_EQ(Scan(kBrenfold, file_system, "/missing"), Found{});
}

TEST(FindTextFiles, ALoopOfLinksEndsAndAFolderReachedTwiceIsListedTwice) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/d/a.txt");
  file_system.AddFolderLink("/t/d/back", "/t");  // leads up the descent: never entered
  file_system.AddFolderLink("/t/e", "/t/d");     // the same folder by another way
  EXPECT_EQ(Scan(kBrenfold, file_system, "/t"), (Found{"/d/a.txt", "/e/a.txt"}));
}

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

}  // namespace
}  // namespace brenfold
