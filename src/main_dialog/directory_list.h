// The Win32 folder chooser's lists as the system's directory list boxes show them (the
// form of DlgDirList): a folder's row is "[name]", a drive's "[-c-]", a file's its name.
// The rows are made here from the chooser's listing, in the order such a list box puts
// them, so that what the chooser lists is decided without a window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexing/collation.h"
#include "platform/chooser_roots.h"

namespace brenfold {

// "docs" -> "[docs]"
std::string FolderRow(std::string_view name);

// The drive row of a path that begins with a drive letter: "C:\", "c:\docs" -> "[-c-]";
// empty for any other path.
std::string DriveRow(std::string_view path);

// What choosing a row of a directory list box opens, as the system reads the row back
// (DlgDirSelectEx): "[docs]" gives "docs\", a folder below the open one; a row that begins
// with "[-" is a drive's, and gives its letter with a colon: "[-c-]" gives "c:", that
// drive's current directory (and so does the row of a folder whose name begins with '-').
// Nothing for a file's row. Text is the window's string: UTF-8, UTF-16 or code page bytes.
template <typename Text>
std::optional<Text> ChosenFolder(const Text& row) {
  using Char = typename Text::value_type;
  if (row.size() < 2 || row.front() != Char('[')) return std::nullopt;
  if (row[1] == Char('-')) {
    const Char letter = row.size() > 2 ? row[2] : Char('\0');
    return Text{letter, Char(':')};
  }
  Text folder = row.substr(1, row.size() - 1);
  folder.back() = Char('\\');
  return folder;
}

// A drive of the drive box: its row, and what choosing it opens ("c:", which is that
// drive's current directory, not its root).
struct ChooserDrive {
  std::string row;
  std::string folder;
};

// The drive box's rows for the chooser's roots ("C:\", "D:\", ...), in their order; roots
// that are no drive letter's are left out.
std::vector<ChooserDrive> ChooserDrives(const std::vector<std::string>& roots);

// Where a directory list box that holds `rows` puts one more: files first, then folders,
// then drives (any row that begins with '[' counts as a folder's, and with "[-" as a
// drive's, whatever it names); files and folders in the collation's order, drives by
// their letters. Halving finds the place; a row that compares equal to the one looked at
// goes in before it, so that equal rows stand in an order of their own.
std::size_t DirectoryRowPlace(const std::vector<std::string>& rows, std::string_view row,
                              const Collation& collation);

// The chooser's lists of its open folder, below the path rows: the subfolders' names (a
// link to a folder counts as one) in the folder list, everything else in the greyed file
// list. Not `listed` (and both empty) when the folder cannot be listed.
struct ChooserListRows {
  bool listed = false;
  std::vector<std::string> folders;
  std::vector<std::string> files;
};

// A name as its row shows it, in UTF-8 (the narrow window shows names in its code page,
// with what the code page lacks replaced).
using ShownName = std::function<std::string(const std::string&)>;

// The lists as the directory list boxes make them from the listing, entry after entry in
// the order the system lists them (DirectoryRowPlace), the folder list with a "[..]" row
// first where `lists_parent` (a folder below a root) that is taken out again. The folders
// are then ordered by their names as shown, not by their rows ("sub" before "sub 2",
// whose row "[sub 2]" comes before "[sub]"), those that show alike kept as their rows
// stood. `folder` is a path for the listing; names are UTF-8.
ChooserListRows ListChooserRows(platform::ChooserFolders& folders, const Collation& collation,
                                const std::string& folder, bool lists_parent,
                                const ShownName& shown_name = {});

}  // namespace brenfold
