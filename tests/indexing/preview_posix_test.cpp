// Previews on the real file system of POSIX systems: a named pipe, a device, a path too long
// for it, and entries that change kind between the lookup and the open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "indexing/preview.h"
#include "support/core.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::TempDir;

TEST(GetPreviewText, WhatCannotBeReadGivesTheEmptyPreviewAtOnce) {
  TempDir dir;
  auto file_system = platform::MakeNativeFileSystem();
  const Core core(kBrenfold, *file_system);
  dir.MakeFolder("folder.txt");
  ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0644), 0);  // opening it would block
  EXPECT_EQ(GetPreviewText(core, dir / "folder.txt"), "");
  EXPECT_EQ(GetPreviewText(core, dir / "pipe.txt"), "");
  EXPECT_EQ(GetPreviewText(core, dir / "missing.txt"), "");
  EXPECT_EQ(GetPreviewText(core, "/dev/zero"), "");
  EXPECT_EQ(GetPreviewText(core, dir / std::string(5000, 'n') + ".txt"), "");  // too long
}

// Between the lookup that finds a regular file and the open, something else may take its
// place; only a regular file is opened, so nothing else is ever read.
TEST(EntryProbe, AFileReplacedAfterItsLookupIsOpenedOnlyIfStillARegularFile) {
  struct Row {
    const char* name;
    void (*replace)(const std::string& path);
    bool opened;
  };
  const Row rows[] = {
      {"link to /dev/zero",
       [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }, false},
      {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, false},
      {"folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); }, false},
      {"another regular file", [](const std::string& path) { std::ofstream(path) << "L2\r\n"; },
       true},
  };
  TempDir dir;
  auto file_system = platform::MakeNativeFileSystem();
  for (const Row& row : rows) {
    const std::string path = dir.Write(std::string(row.name) + ".txt", "L1\r\n");
    const std::unique_ptr<platform::EntryProbe> probe = file_system->StartProbe();
    const std::optional<platform::EntryInfo> info = probe->Stat(path);
    ASSERT_TRUE(info && info->kind == platform::EntryKind::kFile) << row.name;
    ASSERT_EQ(::unlink(path.c_str()), 0);
    row.replace(path);
    const std::unique_ptr<platform::ReadableFile> file = probe->OpenKnownRegularFile(path);
    EXPECT_EQ(file != nullptr, row.opened) << row.name;
  }
}

}  // namespace
}  // namespace brenfold
