// The search's fold: text as a reader types it to find it, the same in the core and in the
// searchable page's script (searchable_page/fold.js), from the same generated tables.
// Full case folding and NFKC (the NFKC_Casefold mapping), the non-spacing marks of Latin,
// Greek and Cyrillic letters dropped (other scripts' marks, such as kana's voicing marks,
// stay: they make other letters), ł ø æ đ œ ħ ŧ ı as their plain letters, NUL dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brenfold {

// UTF-8 in and out; bytes that are not valid UTF-8 fold as U+FFFD.
std::string FoldForSearch(std::string_view text);

// The same fold of text that comes in pieces cut anywhere (inside a character too): each
// piece's folded code points, but for the last, which a mark in the next piece may still
// compose with, and which Finish gives.
class SearchFold {
 public:
  void Feed(std::string_view utf8, std::vector<char32_t>& out);
  void Finish(std::vector<char32_t>& out);

 private:
  void Take(char32_t code, std::vector<char32_t>& out);
  void Emit(char32_t code, std::vector<char32_t>& out);

  std::string partial_;  // the start of a character cut at the piece's end
  char32_t pending_ = 0;
  bool has_pending_ = false;
};

}  // namespace brenfold
