// The file system's behaviour as the core relies on it, one table for the fake and the
// native file system alike (listing order aside); rows that need what POSIX alone has are
// in file_system_contract_posix_test.cpp.
#include <chrono>
#include <map>

#include "platform/file_system_sandbox.h"

namespace brenfold::testing {
namespace {

using platform::EntryKind;
using platform::FolderIdSet;
using platform::ListWholeFolder;
using Entries = std::vector<std::pair<std::string, bool>>;

TEST_P(FileSystemContract, ListsEveryEntryOnceWithItsKind) {
  tree.AddFile("a.txt", "one");
  tree.AddFile("sub/b.txt", "two");
  tree.AddFolder("sub/deeper");
  tree.AddFolder("empty");
  const auto top = ListWholeFolder(file_system, tree.FolderPath(""));
  ASSERT_TRUE(top);
  EXPECT_EQ(SortedEntries(*top), (Entries{{"a.txt", false}, {"empty", true}, {"sub", true}}));
  const auto sub = ListWholeFolder(file_system, tree.FolderPath("sub"));
  ASSERT_TRUE(sub);
  EXPECT_EQ(SortedEntries(*sub), (Entries{{"b.txt", false}, {"deeper", true}}));
  const auto empty = ListWholeFolder(file_system, tree.FolderPath("empty"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->entries.empty());
}

TEST_P(FileSystemContract, WhatIsNoFolderCannotBeListed) {
  tree.AddFile("a.txt", "one");
  for (const char* path : {"missing", "a.txt", "missing/deeper", "a.txt/inside"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(ListWholeFolder(file_system, tree.FolderPath(path)));
  }
}

// How many entries a listing hands over, stopped once `stop_after` have come (0: never).
std::size_t EntriesTaken(platform::FileSystem& file_system, const std::string& path,
                         std::size_t stop_after) {
  std::atomic<bool> stop{false};
  std::size_t taken = 0;
  const auto id = file_system.ListFolder(
      path, [](const platform::ListedFolder&) { return true; },
      [&](const platform::DirEntry&) {
        if (++taken == stop_after) stop = true;
      },
      nullptr, &stop);
  EXPECT_TRUE(id);
  return taken;
}

// A scan that stops does not wait for the rest of a long folder, and entries reach `take`
// as they are read, so that a scan can tell how far a folder of many has come while it is
// listed: stopped at the first, no more come.
TEST_P(FileSystemContract, AStoppedListingEndsBetweenEntries) {
  for (int i = 0; i < 300; ++i) tree.AddFile("f" + std::to_string(i) + ".txt", "");
  EXPECT_EQ(EntriesTaken(file_system, tree.FolderPath(""), 0), 300u);
  EXPECT_EQ(EntriesTaken(file_system, tree.FolderPath(""), 1), 1u);
  std::atomic<bool> stop{false};
  std::size_t taken = 0;
  const auto stopped = file_system.ListFolder(
      tree.FolderPath(""),
      [&stop](const platform::ListedFolder&) {
        stop = true;
        return true;
      },
      [&taken](const platform::DirEntry&) { ++taken; }, nullptr, &stop);
  EXPECT_TRUE(!stopped || taken <= 1u);
}

// What a listing tells besides the names, where it knows it, is the entry's own: a file's
// size, a time of writing about now, an identity of each entry's own.
TEST_P(FileSystemContract, WhatAListingKnowsOfAnEntryIsItsOwn) {
  const auto made = std::chrono::system_clock::now();
  tree.AddFile("a.txt", "seventeen bytes..");
  tree.AddFile("b.txt", "");
  tree.AddFolder("sub");
  std::map<std::string, platform::DirEntry> entries;
  ASSERT_TRUE(file_system.ListFolder(
      tree.FolderPath(""), [](const platform::ListedFolder&) { return true; },
      [&entries](const platform::DirEntry& entry) { entries[entry.name] = entry; }));
  ASSERT_EQ(entries.size(), 3u);
  const std::map<std::string, std::uint64_t> sizes = {{"a.txt", 17}, {"b.txt", 0}};
  for (const auto& [name, size] : sizes) {
    SCOPED_TRACE(name);
    if (entries[name].size) {
      EXPECT_EQ(*entries[name].size, size);
    }
  }
  EXPECT_FALSE(entries["sub"].size);
  const auto made_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(made.time_since_epoch()).count();
  constexpr std::int64_t kAMinute = 60'000'000'000;
  for (const auto& [name, entry] : entries) {
    SCOPED_TRACE(name);
    if (entry.modified_ns) {
      EXPECT_GT(*entry.modified_ns, made_ns - kAMinute);
      EXPECT_LT(*entry.modified_ns, made_ns + kAMinute);
    }
  }
  if (entries["a.txt"].file_id && entries["b.txt"].file_id) {
    EXPECT_NE(*entries["a.txt"].file_id, *entries["b.txt"].file_id);
  }
}

// What is not there is told from what cannot be had, so that only the second is named.
TEST_P(FileSystemContract, FailuresTellWhatIsNotThere) {
  tree.AddFile("a.txt", "one");
  for (const char* path : {"missing", "a.txt", "missing/deeper", "a.txt/inside"}) {
    SCOPED_TRACE(path);
    platform::IoError error;
    EXPECT_FALSE(ListWholeFolder(file_system, tree.FolderPath(path), {}, &error));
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
  const auto one = ListWholeFolder(file_system, tree.FolderPath("one"));
  const auto two = ListWholeFolder(file_system, tree.FolderPath("two"));
  ASSERT_TRUE(one && two);
  EXPECT_FALSE(one->id == two->id);
  const auto again = ListWholeFolder(file_system, tree.FolderPath("one"), FolderIdSet{one->id});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, one->id);
  EXPECT_TRUE(again->entries.empty());
  const auto other = ListWholeFolder(file_system, tree.FolderPath("two"), FolderIdSet{one->id});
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
  // ReadThrough reads at most 7 bytes at a time, so these 17 take 7 + 7 + 3 if each read fills
  // what it can, then a read of 0 to end.
  EXPECT_EQ(ReadThrough(file_system, tree.Path("a.txt")), "seventeen bytes..");
  // An empty file gives an empty string, not the missing value ReadThrough returns for what it
  // cannot open.
  EXPECT_EQ(ReadThrough(file_system, tree.Path("empty.txt")), "");
}

TEST_P(FileSystemContract, ProbeTellsWhenAFileWasLastWritten) {
  tree.AddFile("a.txt", "text");
  // Before 1970 and past 2038. Whole seconds: the standard library that sets the time on
  // Windows sets no part of a second.
  for (const std::int64_t modified :
       {std::int64_t{1'000'000'000'000'000'000}, std::int64_t{-86'400'000'000'000},
        std::int64_t{4'102'444'800'000'000'000}}) {
    SCOPED_TRACE(modified);
    tree.SetModified("a.txt", modified);
    const auto probe = file_system.StartProbe();
    EXPECT_EQ(probe->Stat(tree.Path("a.txt"))->modified_ns, modified);
    std::optional<platform::EntryInfo> opened;
    EXPECT_NE(probe->OpenEntry(tree.Path("a.txt"), opened), nullptr);
    EXPECT_EQ(opened->modified_ns, modified);
  }
}

// One open looks a file up and reads it, whole however many blocks it takes; what is no
// regular file is told but not opened, and is no failure.
TEST_P(FileSystemContract, OpenEntryTellsWhatItOpensAndReadsFilesWhole) {
  std::string long_text;
  for (int i = 0; long_text.size() < 40000; ++i) long_text += std::to_string(i) + "\r\n";
  tree.AddFile("long.txt", long_text);
  tree.AddFile("empty.txt", "");
  tree.AddFolder("sub.txt");
  const auto probe = file_system.StartProbe();
  for (const auto& [path, content] : {std::pair{"long.txt", long_text}, {"empty.txt", ""}}) {
    SCOPED_TRACE(path);
    std::optional<platform::EntryInfo> info;
    platform::IoError error;
    const auto file = probe->OpenEntry(tree.Path(path), info, &error);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, EntryKind::kFile);
    EXPECT_EQ(info->size, content.size());
    std::string read;
    char buffer[4096];  // less than a file system's block, so that reads end inside the file
    while (const std::optional<std::size_t> count = file->Read(buffer, sizeof buffer)) {
      if (*count == 0) break;
      read.append(buffer, *count);
    }
    EXPECT_EQ(read, content);
  }
  std::optional<platform::EntryInfo> info;
  platform::IoError error;
  EXPECT_EQ(probe->OpenEntry(tree.Path("sub.txt"), info, &error), nullptr);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->kind, EntryKind::kFolder);
  EXPECT_TRUE(error.reason.empty());
  for (const char* path : {"missing.txt", "missing/b.txt", "long.txt/inside.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(probe->OpenEntry(tree.Path(path), info, &error), nullptr);
    EXPECT_FALSE(info);
    EXPECT_EQ(error.kind, platform::IoError::Kind::kAbsent);
  }
}

// A folder its listing keeps open lists its subfolders by their names in it; where the
// platform keeps none, the same call goes by path.
TEST_P(FileSystemContract, AFolderKeptOpenListsItsSubfoldersByName) {
  tree.AddFile("top/sub/a.txt", "");
  tree.AddFile("top/b.txt", "");
  std::vector<std::intptr_t> kept;
  const auto keep = [&kept](const platform::ListedFolder& folder) {
    if (folder.keep != nullptr) {
      *folder.keep = true;
      kept.push_back(folder.handle);
    }
    return true;
  };
  std::vector<std::string> names;
  const auto take = [&names](const platform::DirEntry& entry) { names.push_back(entry.name); };
  const std::string top = tree.FolderPath("top");
  ASSERT_TRUE(file_system.ListFolder(top, keep, take));
  const std::intptr_t top_handle = kept.empty() ? platform::ListedFolder::kNoHandle : kept[0];
  names.clear();
  const auto sub =
      file_system.ListFolderIn(top_handle, top.size(), tree.FolderPath("top/sub"), keep, take);
  ASSERT_TRUE(sub);
  EXPECT_EQ(names, std::vector<std::string>{"a.txt"});
  const auto by_path = ListWholeFolder(file_system, tree.FolderPath("top/sub"));
  ASSERT_TRUE(by_path);
  EXPECT_EQ(*sub, by_path->id);
  // A name that is not there is not there, however it is opened.
  EXPECT_FALSE(
      file_system.ListFolderIn(top_handle, top.size(), tree.FolderPath("top/none"), keep, take));
  for (const std::intptr_t folder : kept) file_system.CloseFolder(folder);
}

// Lookups that go from a folder to the ones below it, to one beside it whose name begins
// like its own, and back up find each entry where it is.
TEST_P(FileSystemContract, ProbeFindsEntriesFolderAfterFolder) {
  tree.AddFile("top/b.txt", "1");
  tree.AddFile("top/su/c.txt", "22");
  tree.AddFile("top/sub/a.txt", "333");
  tree.AddFile("top/sub/deeper/d.txt", "4444");
  const auto probe = file_system.StartProbe();
  for (const auto& [path, size] : {std::pair{"top/b.txt", 1u},
                                   {"top/su/c.txt", 2u},
                                   {"top/sub/a.txt", 3u},
                                   {"top/sub/deeper/d.txt", 4u},
                                   {"top/su/c.txt", 2u},
                                   {"top/b.txt", 1u}}) {
    SCOPED_TRACE(path);
    const auto info = probe->Stat(tree.Path(path));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, size);
  }
  EXPECT_FALSE(probe->Stat(tree.Path("top/sub/c.txt")));
  EXPECT_FALSE(probe->Stat(tree.Path("top/su/a.txt")));
}

TEST_P(FileSystemContract, ReplacementTakesTheTargetsPlaceOnlyWhenCommitted) {
  tree.AddFile("out/page.htm", "old page");
  const std::string page = tree.Path("out/page.htm");
  {
    // This one is never committed: leaving the block destroys it, and its 7 bytes must go with it.
    const auto dropped = file_system.StartReplacement(page, nullptr);
    ASSERT_NE(dropped, nullptr);
    ASSERT_TRUE(dropped->Write("partial", 7, nullptr));
  }
  EXPECT_EQ(ReadThrough(file_system, page), "old page");

  const auto replacement = file_system.StartReplacement(page, nullptr);
  ASSERT_NE(replacement, nullptr);
  ASSERT_TRUE(replacement->Write("abcdef", 6, nullptr));
  // "abcdef" cut to 3 leaves "abc", and the next write must go on from there: had the write
  // position stayed at 6, "XY" would land after a gap instead of making "abcXY".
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
    // A target that cannot be replaced is refused here, before the caller has written anything.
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
  // With no separator at its end, the path can be extended by one separator and a name, as the
  // check on the child below does.
  EXPECT_NE(plain->path.back(), separator);
  // The second spelling is a/b/.././, which goes down into b, back up to a and stays there.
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

// The empty first argument leaves the test names without a prefix, and SandboxName ends them in
// Fake or Native.
INSTANTIATE_TEST_SUITE_P(, FileSystemContract,
                         ::testing::Values(SandboxKind::kFake, SandboxKind::kNative), SandboxName);

}  // namespace
}  // namespace brenfold::testing
