#include "indexing/full_text/words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/case_table.h"

namespace brenfold::full_text {
namespace {

// The table of cases that the page's words are held to as well.
constexpr std::string_view kCases =
#include "support/word_cases.inc"
    ;

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
  return out;
}

using Placed = std::vector<std::pair<std::string, std::uint32_t>>;

// The words of `text` fed in pieces of `piece` bytes.
Placed InPieces(std::string_view text, std::size_t piece) {
  Placed words;
  WordSplitter splitter(
      [&](std::string_view word, std::uint32_t at) { words.emplace_back(word, at); });
  for (std::size_t pos = 0; pos < text.size(); pos += piece) splitter.Feed(text.substr(pos, piece));
  splitter.Finish();
  return words;
}

TEST(Words, SplitAsTheTableOfCasesSays) {
  const auto rows = test_support::CaseRows(kCases);
  for (const auto& fields : rows) {
    ASSERT_EQ(fields.size(), 3u) << fields[0];
    EXPECT_EQ(Joined(WordsOf(fields[0])), fields[1]) << fields[2];
  }
  EXPECT_GT(rows.size(), 20u);
}

// Cut anywhere (inside a character, between a kana and its mark, inside a pair), the text
// gives the same words at the same places.
TEST(Words, PiecesGiveTheWordsOfTheWholeText) {
  for (const auto& fields : test_support::CaseRows(kCases)) {
    const Placed whole = InPieces(fields[0], fields[0].size() + 1);
    for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(whole[i].second, i) << fields[2];
    for (std::size_t piece = 1; piece <= 5; ++piece) {
      EXPECT_EQ(InPieces(fields[0], piece), whole) << fields[2] << ", pieces of " << piece;
    }
  }
}

TEST(Words, BytesThatAreNotUtf8EndWords) {
  EXPECT_EQ(Joined(WordsOf("ab\xFF"
                           "cd\xE3\x81")),
            "ab cd");
}

// Places go on counting past Finish, and no word joins across it.
TEST(Words, FinishEndsAWordAndPlacesGoOn) {
  Placed words;
  WordSplitter splitter(
      [&](std::string_view word, std::uint32_t at) { words.emplace_back(word, at); });
  splitter.Feed("one tw");
  splitter.Finish();
  splitter.Feed("o 東京");
  splitter.Finish();
  EXPECT_EQ(words, (Placed{{"one", 0}, {"tw", 1}, {"o", 2}, {"東京", 3}}));
}

// A line of letters without end makes words of a bounded length.
TEST(Words, ALongRunMakesWordsOfTheLongestLength) {
  const std::string run(100'000, 'x');
  std::size_t count = 0;
  std::size_t longest = 0;
  WordSplitter splitter([&](std::string_view word, std::uint32_t) {
    ++count;
    longest = std::max(longest, word.size());
  });
  for (int i = 0; i < 10; ++i) splitter.Feed(run);
  splitter.Finish();
  EXPECT_EQ(longest, kLongestWord);
  EXPECT_EQ(count, (run.size() * 10 + kLongestWord - 1) / kLongestWord);
}

}  // namespace
}  // namespace brenfold::full_text
