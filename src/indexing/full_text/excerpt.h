// A document's excerpt in the full-text index, which the page shows beside a match: the
// beginning of the text its words were made from, at most a bound of bytes, cut after a
// character that is part of no word, so that the excerpt's words are the document's first
// words at the same places (where a piece of its text ends, a line end stands in it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brenfold::full_text {

// The bound the run writes with (the index's directory names it).
inline constexpr std::size_t kExcerptBytes = 1024;

class ExcerptTaker {
 public:
  explicit ExcerptTaker(std::size_t bound) : bound_(bound) {}
  // The document's text and its words as they come.
  void Text(std::string_view utf8);
  void Word(std::string_view word, std::uint32_t place);
  // Once the text has all come; the taker then starts on the next document.
  std::string Take();

 private:
  bool MatchesWords(std::string_view excerpt) const;

  std::size_t bound_;
  std::string text_;  // its first bound_ + 1 bytes: one more tells that more follows
  std::string words_;
  std::vector<std::size_t> word_ends_;  // in words_
};

}  // namespace brenfold::full_text
