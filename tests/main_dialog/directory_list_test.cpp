// The Win32 chooser's rows, taken on a fake file system: which entries go into which list,
// in which order the directory list boxes put them, the drive box, and what choosing a
// row opens.
#include "main_dialog/directory_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/fake_file_system.h"

namespace brenfold {
namespace {

using testing::FakeChooserFolders;
using testing::FakeFileSystem;

// The narrow window's view of a name: what its code page lacks shows as '?'.
std::string AsciiShown(const std::string& name) {
  std::string shown;
  // Works on UTF-8 bytes: a lead byte gives one '?' and the continuation bytes 0x80 to 0xBF after
  // it give nothing, so a character shows as one mark however many bytes it has. "Älter", which
  // begins 0xC3 0x84, shows as "?lter".
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      shown += c;
    } else if (byte >= 0xC0) {
      shown += '?';
    }
  }
  return shown;
}

TEST(DirectoryListRows, AreTheListingsEntriesInTheOrderTheDirectoryListsPutThem) {
  struct Entry {
    const char* name;
    bool is_folder;
  };
  // The halving can be followed on "tie", "Tie", "TIE", which compare equal. "Tie" goes in before
  // "tie"; with two rows the middle is then the second, "tie", so "TIE" lands between them: "Tie",
  // "TIE", "tie". The expected order of equal names thus depends on both the listing's order and
  // the number of rows already there, and reordering a listing changes it.
  const struct {
    const char* what;
    std::vector<Entry> listing;  // in the order the file system lists them
    // When true, "[..]" counts as the first row though it is not among the expected folders. With
    // "[..]", "Tie", "tie" in place the middle of three rows is "Tie", so "TIE" goes in before it
    // and the result is "TIE", "Tie", "tie".
    bool lists_parent;
    // "ü1" and "é1" both show as "?1", so they tie, and "é1", listed later, goes in before "ü1".
    // The expected lists still hold the real names: the shown form decides the order and is not
    // what comes back.
    bool narrow;  // names shown as AsciiShown shows them
    std::vector<std::string> folders;
    // In the '[' case "[-B.txt" precedes "[-a.txt" because 'B' is 0x42 and 'a' 0x61; the locale's
    // collation would put a before B.
    std::vector<std::string> files;
  } cases[] = {
      {"folders by their names, not by their rows (\"[sub 2]\" sorts before \"[sub]\")",
       {{"sub 2", true}, {"b.txt", false}, {"Sub", true}, {"a.txt", false}, {"Älter", true}},
       true,
       false,
       {"Älter", "Sub", "sub 2"},
       {"a.txt", "b.txt"}},
      {"a file whose name begins with '[' sorts as a folder's row, with \"[-\" as a drive's, by "
       "the code of its third character",
       {{"[-b.txt", false},
        {"[note].txt", false},
        {"zeta", false},
        {"[-a.txt", false},
        {"alpha", false},
        {"[-B.txt", false}},
       false,
       false,
       {},
       {"alpha", "zeta", "[note].txt", "[-B.txt", "[-a.txt", "[-b.txt"}},
      {"equal names: each goes in before the equal row the halving meets",
       {{"tie", false}, {"Tie", false}, {"TIE", false}},
       false,
       false,
       {},
       {"Tie", "TIE", "tie"}},
      {"equal folder names in a root: their rows' order stays",
       {{"tie", true}, {"Tie", true}, {"TIE", true}},
       false,
       false,
       {"Tie", "TIE", "tie"},
       {}},
      {"below a root, the \"[..]\" row that the folder list starts with moves the halving",
       {{"tie", true}, {"Tie", true}, {"TIE", true}},
       true,
       false,
       {"TIE", "Tie", "tie"},
       {}},
      {"folders ordered by their names as shown; those that show alike as their rows stood",
       {{"ü1", true}, {"e2", true}, {"é1", true}},
       true,
       true,
       {"é1", "ü1", "e2"},
       {}},
      {"an empty folder", {}, true, false, {}, {}},
  };
  const Collation collation = Collation::ForLocale("en_US.UTF-8");
  int number = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    FakeFileSystem files;
    const std::string folder = "/t/case" + std::to_string(++number);
    // Added on its own so that the folder exists even when the case lists no entries.
    files.AddFolder(folder);
    for (const Entry& entry : test.listing) {
      const std::string path = folder + "/" + entry.name;
      entry.is_folder ? files.AddFolder(path) : files.AddFile(path);
    }
    FakeChooserFolders folders(files, "/t");
    const ChooserListRows lists =
        ListChooserRows(folders, collation, folder, test.lists_parent,
                        test.narrow ? ShownName(AsciiShown) : ShownName());
    // Holds for the empty folder too: listed reports that the listing succeeded, not that it found
    // something.
    EXPECT_TRUE(lists.listed);
    EXPECT_EQ(lists.folders, test.folders);
    EXPECT_EQ(lists.files, test.files);
  }
}

TEST(DirectoryListRows, ALinkToAFolderIsAFolderAndAFolderThatCannotBeListedShowsNone) {
  FakeFileSystem files;
  files.AddFolder("/t/other");
  files.AddFile("/t/docs/a.txt");
  files.AddFolderLink("/t/docs/link", "/t/other");
  files.AddFile("/t/locked/secret.txt");
  files.AddUnreadableFolder("/t/locked");
  FakeChooserFolders folders(files, "/t");
  // The same locale as in the table above, though one name per list leaves nothing to order here.
  const Collation collation = Collation::ForLocale("en_US.UTF-8");

  // Relative to the chooser's current directory.
  const ChooserListRows docs = ListChooserRows(folders, collation, "docs", true);
  EXPECT_TRUE(docs.listed);
  EXPECT_EQ(docs.folders, std::vector<std::string>{"link"});
  EXPECT_EQ(docs.files, std::vector<std::string>{"a.txt"});

  // The first folder exists and holds a file but refuses to be listed; the second was never added.
  for (const char* folder : {"/t/locked", "/t/missing"}) {
    const ChooserListRows none = ListChooserRows(folders, collation, folder, true);
    // This flag is what tells a failed listing from an empty folder, since both lists are empty in
    // either case.
    EXPECT_FALSE(none.listed) << folder;
    EXPECT_TRUE(none.folders.empty()) << folder;
    EXPECT_TRUE(none.files.empty()) << folder;
  }
}

TEST(DirectoryListRows, TheDriveBoxHasTheDriveLettersRowsThatOpenEachDrivesCurrentDirectory) {
  // Four roots go in and two rows come out: a network share and "/" have no drive letter, so they
  // get no row. The letter is put in lower case, "C:\" giving "[-c-]".
  const std::vector<ChooserDrive> drives =
      ChooserDrives({"C:\\", "d:\\", "\\\\server\\share\\", "/"});
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].row, "[-c-]");
  // No backslash follows the colon: to Windows "c:" is the drive's current directory, while "c:\"
  // would be its root.
  EXPECT_EQ(drives[0].folder, "c:");
  EXPECT_EQ(drives[1].row, "[-d-]");
  EXPECT_EQ(drives[1].folder, "d:");

  // The open folder's drive, as the drive box selects it.
  EXPECT_EQ(DriveRow("C:\\docs\\old"), "[-c-]");
  // A path without a drive letter gives an empty row text, so there is no row to select.
  EXPECT_EQ(DriveRow("\\\\server\\share"), "");
  EXPECT_EQ(DriveRow("/home"), "");
}

TEST(DirectoryListRows, ChoosingARowOpensWhatTheSystemReadsInIt) {
  const std::pair<std::string, std::optional<std::string>> rows[] = {
      {"[docs]", "docs\\"},    {"[sub 2]", "sub 2\\"}, {"[-c-]", "c:"},
      {"[-x]", "x:"},  // a folder whose name begins with '-' reads as a drive
      {"a.txt", std::nullopt},
  };
  // The brackets alone decide. "[docs]" loses them and gains a backslash, a '-' after the '['
  // makes the next letter a drive, and text without brackets is a file's row, which opens nothing.
  for (const auto& [row, folder] : rows) EXPECT_EQ(ChosenFolder(row), folder) << row;
  // The UTF-16 form follows the same rule as the narrow one.
  EXPECT_EQ(ChosenFolder(std::u16string(u"[表示]")), std::u16string(u"表示\\"));
  // The way back: FolderRow puts on the brackets that ChosenFolder takes off.
  EXPECT_EQ(FolderRow("表示"), "[表示]");
}

}  // namespace
}  // namespace brenfold
