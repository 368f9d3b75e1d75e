/*
 * Sorts folded code points into two buffers that are never filled at once: run_ for ordinary
 * words, before_ and current_ for the pair scripts. Take ends the one before it starts the other,
 * so words leave in text order and position_ can simply count them.
 */
#include "indexing/full_text/words.h"

#include "indexing/fold/fold_tables.h"
#include "platform/code_page.h"

namespace brenfold::full_text {

namespace {

using fold_tables::InRanges;

bool IsWordCode(char32_t code) {
  if (code < 0x80) {
    return (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') ||
           (code >= 'A' && code <= 'Z');
  }
  return InRanges(fold_tables::kWordCodes, fold_tables::kWordCodesCount, code);
}
bool IsPairCode(char32_t code) {
  return code >= 0x1100 && InRanges(fold_tables::kPairCodes, fold_tables::kPairCodesCount, code);
}
bool IsMark(char32_t code) {
  return code >= 0x300 && InRanges(fold_tables::kMarks, fold_tables::kMarksCount, code);
}

}  // namespace

// The sink gets a view of utf8_, which the next call overwrites, so a sink that keeps the word
// must copy it.
void WordSplitter::Send(const std::u32string& first, const std::u32string& second) {
  utf8_.clear();
  for (const char32_t code : first) AppendUtf8(utf8_, code);
  for (const char32_t code : second) AppendUtf8(utf8_, code);
  sink_(utf8_, position_++);
}

void WordSplitter::EndRun() {
  if (!run_.empty()) sink_(run_, position_++);
  run_.clear();
  run_codes_ = 0;
}

// The pair still waiting goes out here. For characters A, B, C, Take sends AB when C comes and
// this sends BC; for A alone before_ is empty and A goes out by itself.
void WordSplitter::EndPairs() {
  if (!current_.empty()) Send(before_, current_);
  before_.clear();
  current_.clear();
}

void WordSplitter::Take(char32_t code) {
  if (!IsWordCode(code)) {
    EndRun();
    EndPairs();
  } else if (IsPairCode(code)) {
    EndRun();
    if (!current_.empty()) {
      if (!before_.empty()) {
        Send(before_, current_);
      }
      before_ = std::move(current_);
    }
    current_.assign(1, code);
  } else if (!current_.empty() && IsMark(code)) {
    current_ += code;  // the mark of a kana or Han character goes with it
  } else {
    EndPairs();
    if (code < 0x80) {
      run_ += static_cast<char>(code);
    } else {
      AppendUtf8(run_, code);
    }
    // A run of 130 code points gives words of 64, 64 and 2, each with its own position.
    if (++run_codes_ == kLongestWord) EndRun();
  }
}

void WordSplitter::Feed(std::string_view utf8) {
  folded_.clear();
  fold_.Feed(utf8, folded_);
  for (const char32_t code : folded_) Take(code);
}

void WordSplitter::Finish() {
  // The fold may hand over its last code points only now, so they are taken before the open word
  // is ended.
  folded_.clear();
  fold_.Finish(folded_);
  for (const char32_t code : folded_) Take(code);
  EndRun();
  EndPairs();
}

std::vector<std::string> WordsOf(std::string_view utf8) {
  std::vector<std::string> words;
  WordSplitter splitter([&](std::string_view word, std::uint32_t) { words.emplace_back(word); });
  splitter.Feed(utf8);
  splitter.Finish();
  return words;
}

}  // namespace brenfold::full_text
