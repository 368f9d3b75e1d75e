// The file system's behaviour as the core relies on it, one table for the fake and the
// native file system alike (listing order aside); rows that need what POSIX alone has are
// in file_system_contract_posix_test.cpp.
#include "platform/file_system_sandbox.h"

namespace brenfold::testing {
namespace {

using platform::EntryKind;
using platform::FolderIdSet;
using Entries = std::vector<std::pair<std::string, bool>>;

TEST_P(FileSystemContract, ListsEveryEntryOnceWithItsKind) {
  tree.AddFile("a.txt", "one");
  tree.AddFile("sub/b.txt", "two");
  tree.AddFolder("sub/deeper");
  tree.AddFolder("empty");
  const auto top = file_system.ListFolder(tree.FolderPath(""), {});
  ASSERT_TRUE(top);
  EXPECT_EQ(SortedEntries(*top), (Entries{{"a.txt", false}, {"empty", true}, {"sub", true}}));
  const auto sub = file_system.ListFolder(tree.FolderPath("sub"), {});
  ASSERT_TRUE(sub);
  EXPECT_EQ(SortedEntries(*sub), (Entries{{"b.txt", false}, {"deeper", true}}));
  const auto empty = file_system.ListFolder(tree.FolderPath("empty"), {});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->entries.empty());
}

TEST_P(FileSystemContract, WhatIsNoFolderCannotBeListed) {
  tree.AddFile("a.txt", "one");
  for (const char* path : {"missing", "a.txt", "missing/deeper", "a.txt/inside"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(file_system.ListFolder(tree.FolderPath(path), {}));
  }
}

// A scan that stops does not wait for the rest of a long folder.
TEST_P(FileSystemContract, AStoppedListingEndsBetweenEntries) {
  for (int i = 0; i < 300; ++i) tree.AddFile("f" + std::to_string(i) + ".txt", "");
  std::atomic<bool> stop{false};
  const auto whole = file_system.ListFolderOnce(
      tree.FolderPath(""), [](const platform::FolderId&) { return true; }, nullptr, &stop);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->entries.size(), 300u);
  const auto stopped = file_system.ListFolderOnce(
      tree.FolderPath(""),
      [&stop](const platform::FolderId&) {
        stop = true;
        return true;
      },
      nullptr, &stop);
  EXPECT_TRUE(!stopped || stopped->entries.size() <= 1u);
}

// Entries reach `take` as they are read, so that a scan can tell how far a folder of many
// has come while it is listed.
TEST_P(FileSystemContract, AListingHandsEachEntryOverAsItReadsIt) {
  for (int i = 0; i < 300; ++i) tree.AddFile("f" + std::to_string(i) + ".txt", "");
  std::atomic<bool> stop{false};
  std::size_t taken = 0;
  const auto id = file_system.ListFolderInto(
      tree.FolderPath(""), [](const platform::FolderId&) { return true; },
      [&](std::string_view, bool) {
        ++taken;
        stop = true;  // read whole before the first entry was handed over, all 300 come
      },
      nullptr, &stop);
  EXPECT_TRUE(id);
  EXPECT_EQ(taken, 1u);
}

// What is not there is told from what cannot be had, so that only the second is named.
TEST_P(FileSystemContract, FailuresTellWhatIsNotThere) {
  tree.AddFile("a.txt", "one");
  for (const char* path : {"missing", "a.txt", "missing/deeper", "a.txt/inside"}) {
    SCOPED_TRACE(path);
    platform::IoError error;
    EXPECT_FALSE(file_system.ListFolder(tree.FolderPath(path), {}, &error));
    EXPECT_EQ(error.kind, platform::IoError::Kind::kAbsent);
    EXPECT_FALSE(error.reason.empty());
  }
  const auto probe = file_system.StartProbe();
  for (const char* path : {"missing.txt", "missing/b.txt", "a.txt/inside.txt"}) {
    SCOPED_TRACE(path);
    platform::IoError error;
    EXPECT_FALSE(probe->Stat(tree.Path(path), &error));
    EXPECT_EQ(error.kind, platform::IoError::Kind::kAbsent);
  }
}

TEST_P(FileSystemContract, AFolderAlreadyListedKeepsItsIdentityAndListsNothing) {
  tree.AddFile("one/a.txt", "");
  tree.AddFile("two/b.txt", "");
  const auto one = file_system.ListFolder(tree.FolderPath("one"), {});
  const auto two = file_system.ListFolder(tree.FolderPath("two"), {});
  ASSERT_TRUE(one && two);
  EXPECT_FALSE(one->id == two->id);
  const auto again = file_system.ListFolder(tree.FolderPath("one"), FolderIdSet{one->id});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, one->id);
  EXPECT_TRUE(again->entries.empty());
  const auto other = file_system.ListFolder(tree.FolderPath("two"), FolderIdSet{one->id});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->entries.size(), 1u);
}

TEST_P(FileSystemContract, ProbeTellsKindAndSizeAndReadsFilesWhole) {
  tree.AddFile("a.txt", "seventeen bytes..");
  tree.AddFile("empty.txt", "");
  tree.AddFolder("sub");
  const auto probe = file_system.StartProbe();
  const auto file = probe->Stat(tree.Path("a.txt"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->kind, EntryKind::kFile);
  EXPECT_EQ(file->size, 17u);
  const auto folder = probe->Stat(tree.Path("sub"));
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->kind, EntryKind::kFolder);
  for (const char* path : {"missing", "missing/a.txt", "a.txt/inside"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(probe->Stat(tree.Path(path)));
  }
  EXPECT_EQ(ReadThrough(file_system, tree.Path("a.txt")), "seventeen bytes..");
  EXPECT_EQ(ReadThrough(file_system, tree.Path("empty.txt")), "");
}

TEST_P(FileSystemContract, ReplacementTakesTheTargetsPlaceOnlyWhenCommitted) {
  tree.AddFile("out/page.htm", "old page");
  const std::string page = tree.Path("out/page.htm");
  {
    const auto dropped = file_system.StartReplacement(page, nullptr);
    ASSERT_NE(dropped, nullptr);
    ASSERT_TRUE(dropped->Write("partial", 7, nullptr));
  }
  EXPECT_EQ(ReadThrough(file_system, page), "old page");

  const auto replacement = file_system.StartReplacement(page, nullptr);
  ASSERT_NE(replacement, nullptr);
  ASSERT_TRUE(replacement->Write("abcdef", 6, nullptr));
  ASSERT_TRUE(replacement->TruncateTo(3, nullptr));
  ASSERT_TRUE(replacement->Write("XY", 2, nullptr));
  EXPECT_EQ(ReadThrough(file_system, page), "old page");
  ASSERT_TRUE(replacement->Commit(nullptr));
  EXPECT_EQ(ReadThrough(file_system, page), "abcXY");

  // A target that does not exist yet is made.
  const std::string fresh = tree.Path("out/fresh.htm");
  const auto made = file_system.StartReplacement(fresh, nullptr);
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->Write("new", 3, nullptr));
  ASSERT_TRUE(made->Commit(nullptr));
  EXPECT_EQ(ReadThrough(file_system, fresh), "new");
}

TEST_P(FileSystemContract, NoReplacementInAMissingFolderOrForAFolder) {
  tree.AddFolder("out/page.htm");
  tree.AddFile("file", "");
  for (const char* target : {"missing/page.htm", "out/page.htm", "file/page.htm"}) {
    SCOPED_TRACE(target);
    platform::IoError error;
    EXPECT_EQ(file_system.StartReplacement(tree.Path(target), &error), nullptr);
    EXPECT_FALSE(error.reason.empty());
  }
}

// The page writer compares folders by what they resolve to, and links one from the other.
TEST_P(FileSystemContract, AFolderResolvesToOnePathAndIdentityHoweverSpelt) {
  tree.AddFile("a/f.txt", "");
  tree.AddFolder("a/b");
  const char separator = platform::kNativePathRules.separator;
  const auto plain = file_system.ResolveFolder(tree.Path("a"));
  ASSERT_TRUE(plain);
  EXPECT_NE(plain->path.back(), separator);
  for (const std::string& spelt :
       {tree.FolderPath("a"), tree.FolderPath("a/b") + ".." + separator + "." + separator}) {
    SCOPED_TRACE(spelt);
    const auto again = file_system.ResolveFolder(spelt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path, plain->path);
    EXPECT_EQ(again->id, plain->id);
  }
  const auto child = file_system.ResolveFolder(tree.Path("a/b"));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->path, plain->path + separator + "b");
  EXPECT_FALSE(child->id == plain->id);
  for (const char* path : {"a/f.txt", "missing"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(file_system.ResolveFolder(tree.Path(path)));
  }
}

INSTANTIATE_TEST_SUITE_P(, FileSystemContract,
                         ::testing::Values(SandboxKind::kFake, SandboxKind::kNative), SandboxName);

}  // namespace
}  // namespace brenfold::testing
