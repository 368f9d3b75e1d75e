// The search's fold: text as a reader types it to find it, the same in the core and in the
// searchable page's script (searchable_page/fold.js), from the same generated tables.
// Full case folding and NFKC (the NFKC_Casefold mapping), the non-spacing marks of Latin,
// Greek and Cyrillic letters dropped (other scripts' marks, such as kana's voicing marks,
// stay: they make other letters), ł ø æ đ œ ħ ŧ ı as their plain letters, NUL dropped.
#pragma once

#include <string>
#include <string_view>

namespace brenfold {

// UTF-8 in and out; bytes that are not valid UTF-8 fold as U+FFFD.
std::string FoldForSearch(std::string_view text);

}  // namespace brenfold
