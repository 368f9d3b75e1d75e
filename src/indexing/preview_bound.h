// How much of a preview the data forms carry (the searchable page's data, the lists): a row
// shows a line or two of it, and whole previews of files with megabyte lines would make a
// page no browser can hold. The classic page shows its previews whole.
#pragma once

#include <cstddef>

namespace brenfold {

// Characters (Unicode code points of the decoded text, line ends not counted) of the
// preview's lines kept in all; a preview cut there ends in "…" (U+2026) and keeps no line
// after the cut.
inline constexpr std::size_t kDataPreviewCharacters = 1024;

}  // namespace brenfold
