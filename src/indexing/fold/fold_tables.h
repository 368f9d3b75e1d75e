// The search fold's tables, made at build time from the Unicode Character Database by
// generate_fold_tables.py, which the searchable page's script is given too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

namespace brenfold::fold_tables {

// A code point that folds to other code points: `length` of them from kPool[offset].
struct Mapping {
  char32_t code;
  std::uint32_t offset;
  std::uint32_t length;
};
struct Range {
  char32_t first;
  char32_t last;
};
// A letter of a script other than Latin, Greek and Cyrillic and a mark that compose.
struct Composition {
  char32_t letter;
  char32_t mark;
  char32_t composed;
};

// Each sorted by its first field.
extern const char32_t kPool[];
extern const Mapping kMappings[];
extern const std::size_t kMappingCount;
// The letters of Latin, Greek and Cyrillic, whose non-spacing marks go.
extern const Range kLetters[];
extern const std::size_t kLettersCount;
// The non-spacing marks.
extern const Range kMarks[];
extern const std::size_t kMarksCount;
extern const Composition kCompositions[];
extern const std::size_t kCompositionCount;
// What words are made of: letters, marks and numbers.
extern const Range kWordCodes[];
extern const std::size_t kWordCodesCount;
// Han, kana and Hangul, whose words are pairs of characters.
extern const Range kPairCodes[];
extern const std::size_t kPairCodesCount;

// `code` is in one of the sorted ranges.
inline bool InRanges(const Range* table, std::size_t count, char32_t code) {
  const std::span<const Range> ranges(table, count);
  const auto after =
      std::upper_bound(ranges.begin(), ranges.end(), code,
                       [](char32_t c, const Range& range) { return c < range.first; });
  return after != ranges.begin() && code <= std::prev(after)->last;
}

}  // namespace brenfold::fold_tables
