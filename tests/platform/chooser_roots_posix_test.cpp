/*
 * Checks which folders a chooser offers as roots on POSIX and how it moves among real ones.
 * DriveRoots is given plain lists of mount points, while ReadMountRoots gets its list from a mount
 * table written into a temporary tree. The last test works through ChooserFolders on such a tree,
 * where relative paths depend on the current directory, so it notes that directory first and
 * returns to it at the end.
 */
#include <gtest/gtest.h>

#include "platform/chooser_roots.h"
#include "support/temp_dir.h"

namespace brenfold::platform {
namespace {

using Roots = std::vector<std::string>;

// Kernel trees are matched by whole path parts: "/dev/shm" goes with "/dev", but "/device" stays.
// The others come out sorted, and empty or relative entries are dropped.
TEST(DriveRoots, RootFirstThenOthersOnceWithoutKernelTrees) {
  struct Row {
    Roots mount_points;
    Roots roots;
  };
  const Row rows[] = {
      {{}, {"/"}},
      {{"/", "/home", "/boot/efi", "/home", "/"}, {"/", "/boot/efi", "/home"}},
      {{"/proc", "/sys/fs/cgroup", "/dev/shm", "/dev", "/device", "/system", "/media/u/USB"},
       {"/", "/device", "/media/u/USB", "/system"}},
      {{"", "relative", "/mnt/a b"}, {"/", "/mnt/a b"}},
  };
  for (const Row& row : rows) EXPECT_EQ(DriveRoots(row.mount_points), row.roots);
}

TEST(ReadMountRoots, TakesFoldersOfTheTableDecodingEscapes) {
  testing::TempDir tree;
  const std::string spaced = tree.MakeFolder("a b");
  const std::string file = tree.Write("hosts", "");
  std::string lines;
  // The table writes a space as octal \040, so the second point must decode to "a b" to be found.
  // The plain file, the missing path and "/proc" must all drop out.
  for (const std::string& point : {std::string("/"), tree.path() + "/a\\040b", file,
                                   tree.path() + "/missing", std::string("/proc")}) {
    lines += "/dev/vda " + point + " ext4 rw 0 0\n";
  }
  const std::string table = tree.Write("mounts", lines);
  EXPECT_EQ(ReadMountRoots(table.c_str()), (Roots{"/", spaced}));
  EXPECT_EQ(ReadMountRoots((tree.path() + "/no-table").c_str()), Roots{"/"});
}

// The native chooser folders: the current directory as the system spells it, folders made
// with their parents, and the system's wording when a folder cannot be made.
TEST(NativeChooserFolders, OpensListsAndCreatesAsTheFakeOnesDo) {
  testing::TempDir tree;
  tree.MakeFolder("docs/sub");
  tree.Write("docs/a.txt", "");
  tree.Write("plain.txt", "");
  const std::unique_ptr<ChooserFolders> folders = MakeNativeChooserFolders();
  const std::string before = folders->CurrentDirectory();
  ASSERT_FALSE(before.empty());

  ASSERT_TRUE(folders->ChangeDirectory(tree / "docs/../docs/."));
  const std::string docs = folders->CurrentDirectory();
  // Only the ending is compared, since the system may spell the way to the temporary folder
  // differently.
  EXPECT_TRUE(docs.ends_with("/docs")) << docs;
  EXPECT_FALSE(folders->ChangeDirectory("../plain.txt"));
  EXPECT_EQ(folders->CurrentDirectory(), docs);

  EXPECT_TRUE(folders->IsFolder("sub"));
  EXPECT_FALSE(folders->IsFolder("a.txt"));
  EXPECT_FALSE(folders->IsFolder(""));
  const std::optional<std::vector<DirEntry>> entries = folders->List(".");
  ASSERT_TRUE(entries);
  // "a.txt" and "sub": the entries "." and ".." are not listed.
  EXPECT_EQ(entries->size(), 2u);

  EXPECT_TRUE(folders->CreateFolders("gone/../new/./deeper", nullptr));
  EXPECT_TRUE(folders->IsFolder(tree / "docs/new/deeper"));
  EXPECT_TRUE(folders->IsFolder(tree / "docs/gone"));   // ".." is taken in what is made
  EXPECT_TRUE(folders->CreateFolders("new", nullptr));  // there already

  const std::pair<const char*, const char*> failures[] = {
      {"a.txt", "File exists"},
      {"a.txt/new", "Not a directory"},
      {"", "No such file or directory"},
  };
  // An existing folder counts as success, as "new" did above, but "a.txt" is a file and fails.
  for (const auto& [path, reason] : failures) {
    IoError error;
    EXPECT_FALSE(folders->CreateFolders(path, &error)) << path;
    EXPECT_EQ(error.reason, reason) << path;
  }
  ASSERT_TRUE(folders->ChangeDirectory(before));
}

}  // namespace
}  // namespace brenfold::platform
