// The two builds of the tool, brenfold and brenfold-legacy, come from the same sources.
// Everything in which their cores differ is in this one value, so that both are tested in
// one run; the windows' differences are in main_dialog/window_variant.h.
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
};

inline constexpr Variant kBrenfold{
    .program_name = "brenfold",
    .sort_folder_entries = true,
    .preview_line_end = LineEnd::kLf,
    .convert_text = true,
};

inline constexpr Variant kBrenfoldLegacy{
    .program_name = "brenfold-legacy",
    .sort_folder_entries = false,
    .preview_line_end = LineEnd::kCr,
    .convert_text = false,
};

}  // namespace brenfold
