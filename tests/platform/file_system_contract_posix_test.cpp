// Rows of the file-system table that need what POSIX alone has here: links to folders.
#include "platform/file_system_sandbox.h"

namespace brenfold::testing {
namespace {

using Entries = std::vector<std::pair<std::string, bool>>;

// The fixture is inherited unchanged; a name of its own gives these rows a suite, and so an
// instantiation, apart from the shared table's.
class FileSystemContractPosix : public FileSystemContract {};

TEST_P(FileSystemContractPosix, ALinkToAFolderListsAsAFolderAndLeadsToItsTarget) {
  tree.AddFile("real/a.txt", "through the link");
  tree.AddFolderLink("link", "real");
  const auto top = file_system.ListFolder(tree.FolderPath(""), {});
  ASSERT_TRUE(top);
  EXPECT_EQ(SortedEntries(*top), (Entries{{"link", true}, {"real", true}}));
  const auto real = file_system.ListFolder(tree.FolderPath("real"), {});
  const auto link = file_system.ListFolder(tree.FolderPath("link"), {});
  ASSERT_TRUE(real && link);
  // ListFolder gives no entries for folders whose ids it is handed, so a link with an id of its
  // own would have the same files listed twice.
  EXPECT_EQ(link->id, real->id);
  EXPECT_EQ(SortedEntries(*link), (Entries{{"a.txt", false}}));
  // Stat follows the link too: it reports the kind of what the link leads to.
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

INSTANTIATE_TEST_SUITE_P(, FileSystemContractPosix,
                         ::testing::Values(SandboxKind::kFake, SandboxKind::kNative), SandboxName);

}  // namespace
}  // namespace brenfold::testing
