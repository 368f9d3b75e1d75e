// The two builds of the tool, brenfold and brenfold-legacy, come from the same sources.
// Everything that differs between them is in this one value, so that both are tested in
// one run and a reader finds every difference in one place.
#pragma once

#include <string_view>

namespace brenfold {

// Where a preview line ends.
enum class LineEnd {
  kLf,  // at LF; CR bytes inside a line are dropped
  kCr,  // at CR, which takes one LF right after it along; lone LFs stay in the text
};

struct Variant {
  std::string_view program_name;
  // Each folder's own entries are sorted by the user's collation; otherwise the found
  // list keeps the pure listing order.
  bool sort_folder_entries;
  LineEnd preview_line_end;
  // Names are UTF-8 and text passes through Unicode on its way into the page; otherwise
  // names and text are bytes of the narrow code page, taken as they are.
  bool convert_text;

  // Window and chooser differences.
  std::string_view window_caption;
  bool has_fixed_window_place;  // left 192, top 114 instead of the window manager's place
  int fixed_left;
  int fixed_top;
  bool has_version_info;
  bool help_reports_missing;  // Help in a folder chooser reports the missing help system
  std::string_view create_folder_error;
};

inline constexpr std::string_view kHelpMissingError =
    "状況感知型ヘルプがインストールされていません。";
inline constexpr std::string_view kCreateFolderQuestion =
    "指定されたディレクトリが存在しません。作成しますか？";

inline constexpr Variant kBrenfold{
    .program_name = "brenfold",
    .sort_folder_entries = true,
    .preview_line_end = LineEnd::kLf,
    .convert_text = true,
    .window_caption = "Leafwick Ver1.3",
    .has_fixed_window_place = false,
    .fixed_left = 0,
    .fixed_top = 0,
    .has_version_info = true,
    .help_reports_missing = true,
    .create_folder_error = "ディレクトリを作成できません",
};

inline constexpr Variant kBrenfoldLegacy{
    .program_name = "brenfold-legacy",
    .sort_folder_entries = false,
    .preview_line_end = LineEnd::kCr,
    .convert_text = false,
    .window_caption = "Leafwick Ver1.2",
    .has_fixed_window_place = true,
    .fixed_left = 192,
    .fixed_top = 114,
    .has_version_info = false,
    .help_reports_missing = false,
    .create_folder_error = "ディレクトリを作成することができません",
};

}  // namespace brenfold
