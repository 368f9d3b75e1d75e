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

// Each folder is listed once in a run, however many ways lead to it; the first way it is
// reached by gives its entries their paths.
TEST(FindTextFiles, AFolderReachedAgainByAnyWayContributesNothing) {
  struct Row {
    const char* name;
    void (*make)(FakeFileSystem&);
    Found found;
    long folders_read;
  };
  const Row rows[] = {
      {"link to itself",
       [](FakeFileSystem& fs) {
         fs.AddFile("/t/a.txt");
         fs.AddFolderLink("/t/self", "/t");
       },
       {"/a.txt"},
       1},
      {"link up the descent",
       [](FakeFileSystem& fs) {
         fs.AddFile("/t/d/a.txt");
         fs.AddFolderLink("/t/d/back", "/t");
       },
       {"/d/a.txt"},
       2},
      {"diamond",
       [](FakeFileSystem& fs) {
         fs.AddFolderLink("/t/left", "/shared");
         fs.AddFolderLink("/t/right", "/shared");
         fs.AddFile("/t/top.txt");
         fs.AddFile("/shared/s.txt");
         fs.AddFolderLink("/shared/deeper.txt", "/bottom");
         fs.AddFile("/bottom/b.txt");
       },
       {"/left/deeper.txt/b.txt", "/left/deeper.txt", "/left/s.txt", "/top.txt"},
       3},
      {"a folder and a link to it beside each other",
       [](FakeFileSystem& fs) {
         fs.AddFile("/t/e.txt/a.txt");
         fs.AddFolderLink("/t/f.txt", "/t/e.txt");
       },
       // The link's own name is listed; only its folder's contents are not.
       {"/e.txt/a.txt", "/e.txt", "/f.txt"},
       2},
      {"same folder by a bind mount",
       [](FakeFileSystem& fs) {
         fs.AddFile("/t/a/x.txt");
         fs.AddFile("/t/b/x.txt");
         fs.SetFolderId("/t/a", {7, 42});
         fs.SetFolderId("/t/b", {7, 42});
       },
       {"/a/x.txt"},
       2},
      {"same inode on two devices",
       [](FakeFileSystem& fs) {
         fs.AddFile("/t/a/x.txt");
         fs.AddFile("/t/b/x.txt");
         fs.SetFolderId("/t/a", {7, 42});
         fs.SetFolderId("/t/b", {8, 42});
       },
       {"/a/x.txt", "/b/x.txt"},
       3},
  };
  for (const Row& row : rows) {
    FakeFileSystem file_system;
    row.make(file_system);
    EXPECT_EQ(Scan(kBrenfold, file_system, "/t"), row.found) << row.name;
    EXPECT_EQ(file_system.folders_read, row.folders_read) << row.name;
  }
}

// Levels d0 ... d20, each holding a file and two links to the next level: d0 reaches d20 by
// 2^20 ways, and each level is listed once all the same.
TEST(FindTextFiles, TwoLinksPerLevelListEachLevelOnce) {
  constexpr int kDepth = 20;
  FakeFileSystem file_system;
  for (int level = 0; level <= kDepth; ++level) {
    const std::string folder = "/t/d" + std::to_string(level);
    file_system.AddFile(folder + "/f" + std::to_string(level) + ".txt");
    if (level == kDepth) break;
    file_system.AddFolderLink(folder + "/a", "/t/d" + std::to_string(level + 1));
    file_system.AddFolderLink(folder + "/b", "/t/d" + std::to_string(level + 1));
  }
  for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
    file_system.folders_read = 0;
    const Found found = Scan(*variant, file_system, "/t/d0");
    ASSERT_EQ(found.size(), kDepth + 1u);
    EXPECT_EQ(file_system.folders_read, kDepth + 1);
    std::string deepest = "/";
    for (int level = 0; level < kDepth; ++level) deepest += "a/";
    deepest += "f" + std::to_string(kDepth) + ".txt";
    EXPECT_EQ(variant->sort_folder_entries ? found.front() : found.back(), deepest);
  }
}

// Deeper than a scan that recursed could go on the sanitizer build's stack; the order is
// still that of the rules, bottom up when sorted, top down in listing order.
TEST(FindTextFiles, AVeryDeepTreeIsScannedWhole) {
  constexpr int kDepth = 3000;
  FakeFileSystem file_system;
  std::string folder = "/t";
  for (int level = 0; level <= kDepth; ++level) {
    file_system.AddFile(folder + "/f.txt");
    if (level < kDepth) file_system.AddFolder(folder += "/d");
  }
  std::string deepest;
  for (int level = 0; level < kDepth; ++level) deepest += "/d";
  deepest += "/f.txt";
  const Found sorted = Scan(kBrenfold, file_system, "/t");
  ASSERT_EQ(sorted.size(), kDepth + 1u);
  EXPECT_EQ(sorted.front(), deepest);
  EXPECT_EQ(sorted[kDepth - 1], "/d/f.txt");
  EXPECT_EQ(sorted.back(), "/f.txt");
  const Found legacy = Scan(kBrenfoldLegacy, file_system, "/t");
  ASSERT_EQ(legacy.size(), kDepth + 1u);
  EXPECT_EQ(legacy.front(), "/f.txt");
  EXPECT_EQ(legacy[1], "/d/f.txt");
  EXPECT_EQ(legacy.back(), deepest);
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
