#include "indexing/find_text_files.h"

#include <gtest/gtest.h>

#include "support/fake_file_system.h"
#include "support/scan.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::Found;
using testing::Scan;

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

// brenfold lists the subfolders first, then the folder sorted, and folders with wanted
// names; brenfold-legacy keeps the pure listing order.
TEST(FindTextFiles, EachVariantsOrderOfTheFoundFiles) {
  const struct {
    const Variant* variant;
    Found found;
  } rows[] = {
      {&kBrenfold,
       {"/z/1.txt", "/z/2.txt", "/y/x.htm", "/old.txt/n.txt", "/A.TXT", "/b.txt", "/old.txt"}},
      {&kBrenfoldLegacy,
       {"/b.txt", "/z/2.txt", "/z/1.txt", "/A.TXT", "/y/x.htm", "/old.txt/n.txt", "/old.txt"}},
  };
  for (const auto& row : rows) {
    FakeFileSystem file_system;
    AddExampleTree(file_system);
    EXPECT_EQ(Scan(*row.variant, file_system, "/t"), row.found) << row.variant->program_name;
  }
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
// 2^20 ways, and each level is listed once all the same, however many threads look.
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
  std::string deepest = "/";
  for (int level = 0; level < kDepth; ++level) deepest += "a/";
  deepest += "f" + std::to_string(kDepth) + ".txt";
  for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
    for (unsigned threads : {1u, 8u}) {
      SCOPED_TRACE(std::string(variant->program_name) + ", " + std::to_string(threads));
      file_system.folders_read = 0;
      Core core(*variant, file_system);
      core.threads(threads);
      Found found;
      FindTextFiles(core, "/t/d0", "", found);
      ASSERT_EQ(found.size(), kDepth + 1u);
      EXPECT_EQ(file_system.folders_read, kDepth + 1);
      EXPECT_EQ(variant->sort_folder_entries ? found.front() : found.back(), deepest);
    }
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

}  // namespace
}  // namespace brenfold
