/*
 * Builds the chooser's rows by inserting them one at a time, as a sorted list box would.
 * ListChooserRows takes a folder's listing, has DirectoryRowPlace find each row's place by halving
 * with CompareRows, then strips the brackets and orders the folder names once more. Drive rows
 * come separately, through ChooserDrives. Nothing is kept between calls, but the rows already
 * inserted decide where the next one lands, so the order of the listing matters.
 */
#include "main_dialog/directory_list.h"

#include <cstdint>
#include <optional>

namespace brenfold {

namespace {

// Past the end this reads '\0', so callers can test a row's leading characters without checking
// its length first.
char At(std::string_view text, std::size_t pos) {
  return pos < text.size() ? text[pos] : '\0';
}

// The UTF-16 unit that a drive row's letter (its third character) begins with: drive rows
// compare by that unit alone. 0 where the row ends before it; U+FFFD for a byte that
// begins no UTF-8 character.
int DriveLetterUnit(std::string_view row) {
  if (row.size() <= 2) return 0;
  const auto byte = [&](std::size_t pos) { return static_cast<unsigned char>(At(row, pos)); };
  const unsigned char lead = byte(2);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t code = 0;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(2 + static_cast<std::size_t>(i));
    // A character cut off by the row's end reads as '\0' here, which is no continuation byte, so
    // it gives U+FFFD too.
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (next & 0x3F);
  }
  // Above U+FFFF only the high surrogate counts: U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D,
  // and characters that share it compare equal.
  if (code > 0xFFFF) return static_cast<int>(0xD800 + ((code - 0x10000) >> 10));
  return static_cast<int>(code);
}

// How a new row stands to one already listed (negative: before it).
int CompareRows(std::string_view row, std::string_view listed, const Collation& collation) {
  if (At(listed, 0) == '[') {
    if (At(row, 0) != '[') return -1;    // files before folders and drives
    if (At(listed, 1) == '-') {          // a drive
      if (At(row, 1) != '-') return -1;  // folders before drives
      return DriveLetterUnit(row) - DriveLetterUnit(listed);
    }
    if (At(row, 1) == '-') return 1;
    return collation.Compare(row, listed);
  }
  if (At(row, 0) == '[') return 1;
  return collation.Compare(row, listed);
}

}  // namespace

std::string FolderRow(std::string_view name) {
  std::string row;
  row.reserve(name.size() + 2);
  row += '[';
  row += name;
  row += ']';
  return row;
}

std::string DriveRow(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return {};
  char letter = path[0];
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  if (letter < 'a' || letter > 'z') return {};
  return std::string{'[', '-', letter, '-', ']'};
}

std::vector<ChooserDrive> ChooserDrives(const std::vector<std::string>& roots) {
  std::vector<ChooserDrive> drives;
  for (const std::string& root : roots) {
    std::string row = DriveRow(root);
    if (row.empty()) continue;
    // A row from DriveRow has the form "[-c-]", so ChosenFolder has a value to dereference. It
    // must read the row before the next line moves it away.
    std::string folder = *ChosenFolder(row);
    drives.push_back({std::move(row), std::move(folder)});
  }
  return drives;
}

std::size_t DirectoryRowPlace(const std::vector<std::string>& rows, std::string_view row,
                              const Collation& collation) {
  std::size_t low = 0;
  std::size_t high = rows.size();
  while (low != high) {
    const std::size_t middle = (low + high) / 2;
    const int order = CompareRows(row, rows[middle], collation);
    // Stopping at the first equal row makes the place depend on how many rows there are: a fourth
    // "a" among three goes in at 1, neither first nor last.
    if (order == 0) return middle;
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return high;
}

ChooserListRows ListChooserRows(platform::ChooserFolders& folders, const Collation& collation,
                                const std::string& folder, bool lists_parent,
                                const ShownName& shown_name) {
  ChooserListRows lists;
  std::optional<std::vector<platform::DirEntry>> listing = folders.List(folder);
  if (!listing) return lists;
  lists.listed = true;
  std::vector<std::string> folder_rows;
  // Though dropped later, this row takes part in the searches: it shifts the middle, and so can
  // change where rows that compare equal end up.
  if (lists_parent) folder_rows.push_back("[..]");
  for (platform::DirEntry& entry : *listing) {
    std::vector<std::string>& rows = entry.is_folder ? folder_rows : lists.files;
    std::string row = entry.is_folder ? FolderRow(entry.name) : std::move(entry.name);
    // The search goes by the row's text alone, so a folder named "-x" becomes "[-x]" and is placed
    // among the drives, by its 'x'.
    const std::size_t place = DirectoryRowPlace(rows, row, collation);
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(place), std::move(row));
  }
  listing.reset();

  std::vector<std::string> names;
  names.reserve(folder_rows.size());
  for (const std::string& row : folder_rows) {
    if (row == "[..]") continue;
    names.push_back(row.substr(1, row.size() - 2));
  }
  folder_rows.clear();
  std::vector<std::string> shown;
  if (shown_name) {
    shown.reserve(names.size());
    for (const std::string& name : names) shown.push_back(shown_name(name));
  }
  // The views below point into these strings, so they have to outlive the ordering. The keys only
  // decide the order: the list receives the real names, not the shown ones.
  const std::vector<std::string>& keys = shown_name ? shown : names;
  const std::vector<std::string_view> key_views(keys.begin(), keys.end());
  lists.folders.reserve(names.size());
  for (const std::uint32_t position : collation.Order(key_views)) {
    lists.folders.push_back(std::move(names[position]));
  }
  return lists;
}

}  // namespace brenfold
