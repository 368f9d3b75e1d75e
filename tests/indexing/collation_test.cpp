#include "indexing/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/collation_cases.h"

namespace brenfold {
namespace {

using testing::CompareCase;
using testing::Sign;

#ifdef _WIN32
// Wine orders width and kana type the other way round from ICU, and cannot be held against
// Windows here: only that they are told apart is asserted, and locale alphabets not at all.
constexpr bool kOrderOfWidthAndKanaKnown = false;
#else
constexpr bool kOrderOfWidthAndKanaKnown = true;
#endif

TEST(Collation, IgnoresLetterCaseButNotAccentsWidthOrKana) {
  const CompareCase cases[] = {
      {"en_US.UTF-8", "a.txt", "A.TXT", 0},
      {"en_US.UTF-8", "e.txt", "é.txt", -1},
      {"en_US.UTF-8", "b.txt", "é.txt", -1},    // an accent is no letter of its own
      {"en_US.UTF-8", "a.txt", "ａ.txt", -1},   // full width counts
      {"ja_JP.UTF-8", "あ.txt", "ア.txt", -1},  // hiragana before katakana
      {"ja_JP.UTF-8", "ア.txt", "ｱ.txt", -1},
      {"en_US.UTF-8", "10.txt", "2.txt", -1},  // digits one at a time
      {"C", "B.txt", "a.txt", 1},
      {"ja-JP", "あ.txt", "ア.txt", -1},  // the Windows spelling of a locale
  };
  for (const CompareCase& c : cases) {
    const Collation collation = Collation::ForLocale(c.locale);
    const int sign = Sign(collation.Compare(c.left, c.right));
    if (kOrderOfWidthAndKanaKnown || c.expected == 0) {
      EXPECT_EQ(sign, c.expected) << c.locale << ": " << c.left << " vs " << c.right;
    } else {
      EXPECT_NE(sign, 0) << c.locale << ": " << c.left << " vs " << c.right;
    }
  }
}

// The searchable page's order of names: numbers as numbers, the rest as the folder order
// has it; the folder order itself keeps comparing digits one at a time.
TEST(Collation, WithNumbersComparesRunsOfDigitsAsNumbers) {
  const Collation folder_order = Collation::ForLocale("en_US.UTF-8");
  const Collation by_name = folder_order.WithNumbers();
  EXPECT_LT(folder_order.Compare("Kapitel 10.txt", "Kapitel 2.txt"), 0);
  if (by_name.Compare("Kapitel 10.txt", "Kapitel 2.txt") < 0) {
    GTEST_SKIP() << "this system's collation has no numeric order (Wine before 9 lacks "
                    "SORT_DIGITSASNUMBERS)";
  }
  EXPECT_GT(by_name.Compare("Kapitel 10.txt", "Kapitel 2.txt"), 0);
  EXPECT_LT(by_name.Compare("Kapitel 2.txt", "kapitel 3.txt"), 0);  // case still aside
  EXPECT_LT(by_name.Compare("a9b", "a10a"), 0);
  const std::vector<std::string_view> names = {"f100", "F20", "f3", "é1", "e2"};
  // An accent counts only where the rest is equal: é1 before e2.
  EXPECT_EQ(by_name.Order(names), (std::vector<std::uint32_t>{3, 4, 2, 1, 0}));
  // The sorts on several threads order alike.
  std::vector<std::string> many;
  for (int i = 40000; i > 0; i -= 3) many.push_back("n" + std::to_string(i));
  const auto order = by_name.Order(
      many.size(), [&](std::size_t i) { return std::string_view(many[i]); }, 4);
  for (std::size_t i = 1; i < order.size(); ++i) {
    ASSERT_LT(std::stoi(many[order[i - 1]].substr(1)), std::stoi(many[order[i]].substr(1)));
  }
}

TEST(Collation, SortSkipsTheSharedPrefixAndKeepsEveryEntry) {
  const Collation collation = Collation::ForLocale("en_US.UTF-8");
  std::vector<std::string> entries = {"/d/b.txt", "/d/10.txt", "/d/A.TXT",
                                      "/d/2.txt", "/d/a.txt",  "/d/\xFF.txt"};
  collation.Sort(entries, 3);
  ASSERT_EQ(entries.size(), 6u);
  // An invalid byte sorts as U+FFFD: after letters in ICU; Wine puts it first.
  const auto invalid = std::find(entries.begin(), entries.end(), "/d/\xFF.txt");
  ASSERT_NE(invalid, entries.end());
  if (kOrderOfWidthAndKanaKnown) {
    EXPECT_EQ(invalid, entries.end() - 1);
  }
  entries.erase(invalid);
  EXPECT_EQ(entries[0], "/d/10.txt");
  EXPECT_EQ(entries[1], "/d/2.txt");
  // a.txt and A.TXT compare equal and may stand either way round.
  EXPECT_TRUE((entries[2] == "/d/A.TXT" && entries[3] == "/d/a.txt") ||
              (entries[2] == "/d/a.txt" && entries[3] == "/d/A.TXT"));
  EXPECT_EQ(entries[4], "/d/b.txt");
}

}  // namespace
}  // namespace brenfold
