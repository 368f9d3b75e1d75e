#include <gtest/gtest.h>

#include "platform/chooser_roots.h"
#include "support/temp_dir.h"

namespace brenfold::platform {
namespace {

using Roots = std::vector<std::string>;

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
  for (const std::string& point : {std::string("/"), tree.path() + "/a\\040b", file,
                                   tree.path() + "/missing", std::string("/proc")}) {
    lines += "/dev/vda " + point + " ext4 rw 0 0\n";
  }
  const std::string table = tree.Write("mounts", lines);
  EXPECT_EQ(ReadMountRoots(table.c_str()), (Roots{"/", spaced}));
  EXPECT_EQ(ReadMountRoots((tree.path() + "/no-table").c_str()), Roots{"/"});
}

}  // namespace
}  // namespace brenfold::platform
