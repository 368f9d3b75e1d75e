#include "indexing/full_text/excerpt.h"

#include "indexing/full_text/words.h"

namespace brenfold::full_text {

namespace {

bool IsContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// A character that no word holds and that folds to none: ASCII punctuation and spaces
// at once, others by their fold.
bool EndsNoWord(std::string_view character) {
  if (character.size() == 1) {
    const char c = character[0];
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             static_cast<unsigned char>(c) >= 0x80);
  }
  return WordsOf(character).empty();
}

}  // namespace

void ExcerptTaker::Text(std::string_view utf8) {
  if (text_.size() <= bound_) text_.append(utf8.substr(0, bound_ + 1 - text_.size()));
}

void ExcerptTaker::Word(std::string_view word, std::uint32_t place) {
  // A word takes one byte of text at least: past bound_ of them none is in the excerpt.
  if (place > bound_ || place != word_ends_.size()) return;
  words_ += word;
  word_ends_.push_back(words_.size());
}

bool ExcerptTaker::MatchesWords(std::string_view excerpt) const {
  const std::vector<std::string> words = WordsOf(excerpt);
  if (words.size() > word_ends_.size()) return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (std::string_view(words_).substr(start, word_ends_[i] - start) != words[i]) return false;
    start = word_ends_[i];
  }
  return true;
}

std::string ExcerptTaker::Take() {
  std::string excerpt;
  if (text_.size() <= bound_) {
    if (MatchesWords(text_)) excerpt = text_;  // the whole text
  } else {
    // The last few characters that end no word, within the bound, tried from the last.
    int tries = 4;
    std::size_t end = bound_;
    while (end > 0 && tries > 0) {
      while (end > 0 && IsContinuation(text_[end])) --end;  // the start of the one after
      std::size_t start = end;
      if (start == 0) break;
      do {
        --start;
      } while (start > 0 && IsContinuation(text_[start]));
      if (EndsNoWord(std::string_view(text_).substr(start, end - start))) {
        --tries;
        if (MatchesWords(std::string_view(text_).substr(0, end))) {
          excerpt.assign(text_, 0, end);
          break;
        }
      }
      end = start;
    }
  }
  text_.clear();
  words_.clear();
  word_ends_.clear();
  return excerpt;
}

}  // namespace brenfold::full_text
