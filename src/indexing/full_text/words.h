// The words of the full text, as the index holds them and the searchable page's script
// (searchable_page/words.js) reads a query: the text folded for search, then runs of
// letters, marks and numbers; in Han, kana and Hangul, which need no spaces between words,
// each two characters side by side (a character with its marks), so that a word is found
// without a dictionary, and a run of one such character as itself. A run longer than
// kLongestWord code points makes a word of each kLongestWord of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "indexing/text_fold.h"

namespace brenfold::full_text {

inline constexpr std::size_t kLongestWord = 64;

// A word in UTF-8 and its place: the count of words before it.
using WordSink = std::function<void(std::string_view word, std::uint32_t position)>;

// Text in pieces cut anywhere, its words handed on as they end.
class WordSplitter {
 public:
  explicit WordSplitter(WordSink sink) : sink_(std::move(sink)) {}
  void Feed(std::string_view utf8);
  // The last word; the next text starts a new one (its places go on counting).
  void Finish();

 private:
  void Take(char32_t code);
  void EndRun();
  void EndPairs();
  void Send(const std::u32string& first, const std::u32string& second);

  WordSink sink_;
  SearchFold fold_;
  std::vector<char32_t> folded_;
  std::string run_;  // letters and numbers outside the pair scripts, in UTF-8
  std::size_t run_codes_ = 0;
  std::u32string before_;  // of the pair scripts: the character before the current one
  std::u32string current_;
  std::uint32_t position_ = 0;
  std::string utf8_;
};

// The words of a whole text, for tests and queries.
std::vector<std::string> WordsOf(std::string_view utf8);

}  // namespace brenfold::full_text
