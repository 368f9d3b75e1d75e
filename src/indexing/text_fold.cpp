#include "indexing/text_fold.h"

#include <algorithm>
#include <span>
#include <vector>

#include "indexing/fold/fold_tables.h"
#include "platform/code_page.h"

namespace brenfold {

namespace {

using fold_tables::Range;

bool InRanges(std::span<const Range> ranges, char32_t code) {
  const auto after =
      std::upper_bound(ranges.begin(), ranges.end(), code,
                       [](char32_t c, const Range& range) { return c < range.first; });
  return after != ranges.begin() && code <= std::prev(after)->last;
}

bool IsFoldedLetter(char32_t code) {
  return InRanges({fold_tables::kLetters, fold_tables::kLettersCount}, code);
}
bool IsMark(char32_t code) {
  return InRanges({fold_tables::kMarks, fold_tables::kMarksCount}, code);
}

// What `code` composes to after `letter`, or 0.
char32_t Composed(char32_t letter, char32_t mark) {
  const std::span<const fold_tables::Composition> table(fold_tables::kCompositions,
                                                        fold_tables::kCompositionCount);
  const auto found = std::lower_bound(table.begin(), table.end(), std::pair(letter, mark),
                                      [](const fold_tables::Composition& c, auto key) {
                                        return std::pair(c.letter, c.mark) < key;
                                      });
  return found != table.end() && found->letter == letter && found->mark == mark ? found->composed
                                                                                : 0;
}

// A code point of the folded text: a mark after a Latin, Greek or Cyrillic letter goes, one
// after another letter that composes with it makes the composed letter.
void Emit(std::vector<char32_t>& out, char32_t code) {
  if (!out.empty() && IsMark(code)) {
    if (IsFoldedLetter(out.back())) return;
    if (const char32_t composed = Composed(out.back(), code)) {
      out.back() = composed;
      return;
    }
  }
  out.push_back(code);
}

}  // namespace

std::string FoldForSearch(std::string_view text) {
  const std::span<const fold_tables::Mapping> mappings(fold_tables::kMappings,
                                                       fold_tables::kMappingCount);
  std::vector<char32_t> folded;
  folded.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePage::Char next = NextUtf8(text, pos);
    pos += next.length;
    const char32_t code = next.code_point < 0 ? U'\uFFFD' : static_cast<char32_t>(next.code_point);
    const auto found = std::lower_bound(
        mappings.begin(), mappings.end(), code,
        [](const fold_tables::Mapping& mapping, char32_t c) { return mapping.code < c; });
    if (found != mappings.end() && found->code == code) {
      for (std::uint32_t i = 0; i < found->length; ++i) {
        Emit(folded, fold_tables::kPool[found->offset + i]);
      }
    } else {
      Emit(folded, code);
    }
  }
  std::string out;
  out.reserve(folded.size());
  for (const char32_t code : folded) AppendUtf8(out, code);
  return out;
}

}  // namespace brenfold
