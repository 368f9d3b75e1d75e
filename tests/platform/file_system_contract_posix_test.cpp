// Rows of the file-system table that need what POSIX alone has here: links to folders.
#include <sys/stat.h>

#include <cstdint>
#include <optional>

#include "platform/file_system_sandbox.h"

namespace brenfold::testing {
namespace {

using Entries = std::vector<std::pair<std::string, bool>>;
using platform::ListWholeFolder;

// The fixture is inherited unchanged; a name of its own gives these rows a suite, and so an
// instantiation, apart from the shared table's.
class FileSystemContractPosix : public FileSystemContract {};

TEST_P(FileSystemContractPosix, ALinkToAFolderListsAsAFolderAndLeadsToItsTarget) {
  tree.AddFile("real/a.txt", "through the link");
  tree.AddFolderLink("link", "real");
  const auto top = ListWholeFolder(file_system, tree.FolderPath(""));
  ASSERT_TRUE(top);
  EXPECT_EQ(SortedEntries(*top), (Entries{{"link", true}, {"real", true}}));
  const auto real = ListWholeFolder(file_system, tree.FolderPath("real"));
  const auto link = ListWholeFolder(file_system, tree.FolderPath("link"));
  ASSERT_TRUE(real && link);
  EXPECT_EQ(link->id, real->id);
  EXPECT_EQ(SortedEntries(*link), (Entries{{"a.txt", false}}));
  const auto info = file_system.StartProbe()->Stat(tree.Path("link"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->kind, platform::EntryKind::kFolder);
  EXPECT_EQ(ReadThrough(file_system, tree.Path("link/a.txt")), "through the link");
}

TEST_P(FileSystemContractPosix, ALinkToAFolderResolvesToItsTarget) {
  tree.AddFolder("real/sub");
  tree.AddFolderLink("link", "real");
  const auto real = file_system.ResolveFolder(tree.Path("real"));
  const auto link = file_system.ResolveFolder(tree.Path("link"));
  ASSERT_TRUE(real && link);
  EXPECT_EQ(link->path, real->path);
  EXPECT_EQ(link->id, real->id);
  // ".." after a link leaves its target, not the link.
  const auto up = file_system.ResolveFolder(tree.Path("link/sub/../.."));
  // The tree is resolved as well, since the temporary folder's own path may run through a link and
  // then differ from its resolved form.
  const auto top = file_system.ResolveFolder(tree.Path(""));
  ASSERT_TRUE(up && top);
  EXPECT_EQ(up->path, top->path);
}

// Where a listing holds its folder open, the claim is given that very folder, for lookups
// relative to it; and a listing gives each entry's inode where it has it.
TEST_P(FileSystemContractPosix, AListingsOpenFolderIsTheFolderListed) {
  tree.AddFile("sub/a.txt", "");
  bool claimed = false;
  std::optional<std::uint64_t> file_id;
  const auto id = file_system.ListFolder(
      tree.FolderPath("sub"),
      [&claimed](const platform::ListedFolder& folder) {
        claimed = true;
        if (folder.handle != platform::ListedFolder::kNoHandle) {
          struct stat info;
          EXPECT_EQ(::fstat(static_cast<int>(folder.handle), &info), 0);
          EXPECT_EQ(static_cast<std::uint64_t>(info.st_ino), folder.id.inode);
          EXPECT_EQ(static_cast<std::uint64_t>(info.st_dev), folder.id.device);
        }
        return true;
      },
      [&file_id](const platform::DirEntry& entry) { file_id = entry.file_id; });
  ASSERT_TRUE(id);
  EXPECT_TRUE(claimed);
  if (file_id) {
    struct stat info;
    ASSERT_EQ(::stat(tree.Path("sub/a.txt").c_str(), &info), 0);
    EXPECT_EQ(*file_id, static_cast<std::uint64_t>(info.st_ino));
  }
}

INSTANTIATE_TEST_SUITE_P(, FileSystemContractPosix,
                         ::testing::Values(SandboxKind::kFake, SandboxKind::kNative), SandboxName);

}  // namespace
}  // namespace brenfold::testing
