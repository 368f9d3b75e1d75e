#include "indexing/text_fold.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/case_table.h"

namespace brenfold {
namespace {

// The table of cases that the page's fold is held to as well.
constexpr std::string_view kCases =
#include "support/fold_cases.inc"
    ;

TEST(TextFold, FoldsAsTheTableOfCasesSays) {
  const auto rows = test_support::CaseRows(kCases);
  for (const auto& fields : rows) {
    ASSERT_EQ(fields.size(), 3u) << fields[0];
    EXPECT_EQ(FoldForSearch(fields[0]), fields[1]) << fields[2];
    // Folded text folds to itself.
    EXPECT_EQ(FoldForSearch(fields[1]), fields[1]) << fields[2];
  }
  EXPECT_GT(rows.size(), 20u);
}

// Text in pieces folds as the whole does wherever it is cut: inside a character, between a
// letter and its mark.
TEST(TextFold, PiecesFoldAsTheWholeText) {
  for (const auto& fields : test_support::CaseRows(kCases)) {
    const std::string& text = fields[0];
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      SearchFold fold;
      std::vector<char32_t> folded;
      fold.Feed(std::string_view(text).substr(0, cut), folded);
      fold.Feed(std::string_view(text).substr(cut), folded);
      fold.Finish(folded);
      std::string out;
      for (const char32_t code : folded) AppendUtf8(out, code);
      EXPECT_EQ(out, fields[1]) << fields[2] << ", cut after byte " << cut;
    }
  }
}

TEST(TextFold, InvalidUtf8FoldsAsReplacementCharacters) {
  EXPECT_EQ(FoldForSearch("A\xFF"
                          "B"),
            "a\xEF\xBF\xBD"
            "b");
}

// Bytes that are not UTF-8 fold the same in pieces of any size as in one: a character cut
// short, a lead byte alone, continuation bytes alone, at the start, the end or between.
TEST(TextFold, InvalidUtf8InPiecesFoldsAsTheWholeText) {
  const std::string texts[] = {
      "\xE6\x97x\xE6\x97\xA5y",
      "\xF0\x9F\x98",
      "a\x80\x80\x80\x80"
      "b",
      "\xC3\xC3\xA9\xFF\xFEz",
      "e\xCC\x81\xCC\xE6\x97",
      "\xF4\x90\x80\x80\xE3\x81\x8B\xE3",
  };
  for (const std::string& text : texts) {
    const std::string whole = FoldForSearch(text);
    for (std::size_t piece = 1; piece <= 9; ++piece) {
      SearchFold fold;
      std::vector<char32_t> folded;
      for (std::size_t pos = 0; pos < text.size(); pos += piece) {
        fold.Feed(std::string_view(text).substr(pos, piece), folded);
      }
      fold.Finish(folded);
      std::string out;
      for (const char32_t code : folded) AppendUtf8(out, code);
      EXPECT_EQ(out, whole) << "pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace brenfold
