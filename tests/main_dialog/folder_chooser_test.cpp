// The folder chooser's decisions on the folders it lists, opens and creates, taken on a
// fake file system: which rows it shows, what OK with a missing folder asks and makes, and
// what a creation that fails leaves.
#include "main_dialog/folder_chooser.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_file_system.h"

namespace brenfold {
namespace {

using testing::FakeChooserFolders;
using testing::FakeFileSystem;

class FolderChooserOnFiles : public ::testing::Test {
 protected:
  FolderChooserOnFiles() {
    // The entries go in unsorted, with files between folders, so the sorted lists the tests expect
    // cannot come from the order of adding.
    files_.AddFolder("/t/docs/sub 2");
    files_.AddFile("/t/docs/b.txt");
    files_.AddFolder("/t/docs/Sub");
    files_.AddFile("/t/docs/a.txt");
    files_.AddFolder("/t/docs/Älter");
    files_.AddFolder("/t/other");
    files_.AddFolderLink("/t/docs/link", "/t/other");
    // A file where a folder could be named, for the answers that must fail on it.
    files_.AddFile("/t/plain.txt");
  }

  FakeFileSystem files_;
  // Must stay below files_, which it is built from. It is built before the constructor's body adds
  // the tree, so the tests rely on it looking into files_ at each call and not at a copy taken
  // here.
  FakeChooserFolders folders_{files_, "/t"};
  const Collation collation_ = Collation::ForLocale("en_US.UTF-8");
};

TEST_F(FolderChooserOnFiles, SubfoldersAndLinksToFoldersInTheFolderListFilesInTheOther) {
  const ChooserEntries entries = ListChooserEntries(folders_, collation_, "/t/docs");
  // The locale's order, not that of the bytes, which would be "Sub", "link", "sub 2", "Älter".
  EXPECT_EQ(entries.folders, (std::vector<std::string>{"Älter", "link", "Sub", "sub 2"}));
  EXPECT_EQ(entries.files, (std::vector<std::string>{"a.txt", "b.txt"}));

  // Relative to the open folder, as the chooser's current directory.
  EXPECT_EQ(ListChooserEntries(folders_, collation_, "docs").files, entries.files);
}

TEST_F(FolderChooserOnFiles, AFolderThatCannotBeListedShowsNoRows) {
  files_.AddFile("/t/locked/secret.txt");
  files_.AddUnreadableFolder("/t/locked");
  // One folder is there but unreadable, the other is not there; the caller gets the same empty
  // lists.
  for (const char* folder : {"/t/locked", "/t/missing"}) {
    const ChooserEntries entries = ListChooserEntries(folders_, collation_, folder);
    EXPECT_TRUE(entries.folders.empty()) << folder;
    EXPECT_TRUE(entries.files.empty()) << folder;
  }
}

TEST_F(FolderChooserOnFiles, OpeningAFolderMakesItTheCurrentDirectoryAsTheSystemSpellsIt) {
  // The steps of this test build on each other, as a relative path starts from the folder opened
  // before it. This one starts from "/t".
  EXPECT_EQ(OpenChooserFolder(folders_, "docs/../docs/./Sub"), "/t/docs/Sub");
  EXPECT_EQ(folders_.CurrentDirectory(), "/t/docs/Sub");
  EXPECT_EQ(OpenChooserFolder(folders_, "/t/docs/link"), "/t/other");  // the link resolved
  // Goes up from "/t/other", where the link led. Had the link's own path been kept, ".." would
  // give "/t/docs".
  EXPECT_EQ(OpenChooserFolder(folders_, ".."), "/t");

  // What cannot be opened changes nothing.
  for (const char* folder : {"/t/missing", "plain.txt", ""}) {
    // The result is empty when the opening fails, and the directory stays at "/t" from the step
    // above, for a missing folder, a file and an empty text alike.
    EXPECT_FALSE(OpenChooserFolder(folders_, folder)) << folder;
    EXPECT_EQ(folders_.CurrentDirectory(), "/t") << folder;
  }
}

TEST_F(FolderChooserOnFiles, OkAsksOnlyInTheOutputChooserAndOnlyForNoExistingFolder) {
  const struct {
    const char* answer;
    bool asks;
  } rows[] = {
      {"/t/docs", false},   {"docs", false},  {"docs/", false},
      {"docs/link", false}, {"/t/new", true}, {"new/deeper", true},
      {"plain.txt", true},  {"", true},       {"docs/a.txt", true},
  };
  // Nothing is created in this loop, so the missing folders stay missing from row to row. A file
  // in the folder's place counts as no folder, while a trailing slash or a link to a folder does
  // not matter.
  for (const auto& row : rows) {
    EXPECT_EQ(AsksBeforeClosing(OutputFolderRequest(), folders_, row.answer), row.asks)
        << row.answer;
    EXPECT_FALSE(AsksBeforeClosing(TextFolderRequest(), folders_, row.answer)) << row.answer;
  }
}

TEST_F(FolderChooserOnFiles, AConfirmedOutputChooserMakesTheAnswerWithTheFoldersAboveIt) {
  // False means that no error came back. The folders are made from the top down, since each needs
  // the one above it.
  EXPECT_FALSE(CreateAfterClose(OutputFolderRequest(), kBrenfoldWindow, folders_, "new/a/b"));
  EXPECT_EQ(folders_.created, (std::vector<std::string>{"/t/new", "/t/new/a", "/t/new/a/b"}));
  // The same answer, now spelt in full, no longer asks because the folder exists.
  EXPECT_FALSE(AsksBeforeClosing(OutputFolderRequest(), folders_, "/t/new/a/b"));

  // "." and ".." by their spelling; what is there already is left as it is.
  folders_.created.clear();
  // "gone" is struck out by the ".." after it before the disk is looked at, so it is neither
  // needed nor made. Walking the path step by step would stop there.
  EXPECT_FALSE(
      CreateAfterClose(OutputFolderRequest(), kBrenfoldWindow, folders_, "docs/gone/../kept/./x"));
  EXPECT_EQ(folders_.created, (std::vector<std::string>{"/t/docs/kept", "/t/docs/kept/x"}));
  folders_.created.clear();
  EXPECT_FALSE(CreateAfterClose(OutputFolderRequest(), kBrenfoldWindow, folders_, "/t/docs"));
  EXPECT_TRUE(folders_.created.empty());

  // The text folder chooser makes nothing, not even where nothing is.
  EXPECT_FALSE(CreateAfterClose(TextFolderRequest(), kBrenfoldWindow, folders_, "/t/none"));
  // An empty answer is no error here, unlike in the output chooser, where it throws.
  EXPECT_FALSE(CreateAfterClose(TextFolderRequest(), kBrenfoldWindow, folders_, ""));
  EXPECT_TRUE(folders_.created.empty());
}

TEST_F(FolderChooserOnFiles, ACreationThatFailsShowsNothingAndSaysWhy) {
  // Blocks new entries in "/t/docs" while its existing ones can still be found, which is why
  // "docs/a.txt" below fails with "File exists" and not with "Permission denied".
  folders_.unwritable.insert("/t/docs");
  const struct {
    const char* answer;
    const char* reason;
  } rows[] = {
      {"/t/docs/new/deeper", "Permission denied"},
      {"plain.txt/new", "Not a directory"},
      {"docs/a.txt", "File exists"},
  };
  for (const auto& row : rows) {
    const std::optional<platform::IoError> error =
        CreateAfterClose(OutputFolderRequest(), kBrenfoldWindow, folders_, row.answer);
    // Stops the test before the empty optional would be read on the next line.
    ASSERT_TRUE(error) << row.answer;
    EXPECT_EQ(error->reason, row.reason) << row.answer;
  }
  // In the first row "/t/docs/new" already fails, so "deeper" is not tried and no half-made path
  // remains.
  EXPECT_TRUE(folders_.created.empty());

  // An empty answer is the variant's error, before anything is made.
  for (const WindowVariant* variant : {&kBrenfoldWindow, &kBrenfoldLegacyWindow}) {
    // An empty answer is thrown, not returned as an IoError like the failures above, and the text
    // differs by variant. Without the ADD_FAILURE a call that returned normally would pass
    // unnoticed.
    try {
      CreateAfterClose(OutputFolderRequest(), *variant, folders_, "");
      ADD_FAILURE() << "no error for an empty answer";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), std::string(variant->create_folder_error));
    }
  }
  EXPECT_TRUE(folders_.created.empty());
}

}  // namespace
}  // namespace brenfold
