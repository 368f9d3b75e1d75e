// Sorting by collation keys orders names exactly as the comparison does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexing/collation.h"

namespace brenfold {
namespace {

const char* const kNames[] = {
    "b.txt",
    "A.TXT",
    "a.txt",
    "B.TXT",
    "a.Txt",
    "ab.txt",
    "a b.txt",
    "a-b.txt",
    "a_b.txt",
    "10.txt",
    "2.txt",
    "1.txt",
    "01.txt",
    "e.txt",
    "\xC3\xA9.txt" /* é */,
    "E.TXT",
    "\xC3\x89.TXT" /* É */,
    "\xEF\xBD\x81.txt" /* ａ */,
    "\xE3\x82\xA2.txt" /* ア */,
    "\xE3\x81\x82.txt" /* あ */,
    "\xEF\xBD\xB1.txt" /* ｱ */,
    "\xE6\x97\xA5.txt" /* 日 */,
    "Stra\xC3\x9F"
    "e.txt" /* Straße */,
    "STRASSE.TXT",
    "z.txt",
    "\xC3\xB6.txt" /* ö */,
    "",
    ".txt",
    "~.txt",
    "\xF0\x9F\x98\x80.txt" /* an emoji */,
    "\xFF.txt",
    "\xE3\x81.txt" /* a cut character */,
    "\xC0\xAF.txt" /* an overlong '/' */,
};

int Sign(int value) {
  return (value > 0) - (value < 0);
}

TEST(CollationOrder, EveryNameComesAfterNoneThatComparesAfterIt) {
  for (const char* locale : {"en_US.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", "sv_SE.UTF-8", "C"}) {
    const Collation collation = Collation::ForLocale(locale);
    std::vector<std::string> names;
    // Each name four times over, in two letter cases, so that equal names meet.
    for (int round = 0; round < 4; ++round) {
      for (const char* name : kNames) names.push_back(round % 2 ? name : std::string(name));
    }
    const std::vector<std::string_view> views(names.begin(), names.end());
    const std::vector<std::uint32_t> order = collation.Order(views);
    ASSERT_EQ(order.size(), names.size());
    std::vector<bool> seen(names.size());
    for (std::uint32_t i : order) {
      ASSERT_LT(i, names.size());
      EXPECT_FALSE(seen[i]);
      seen[i] = true;
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
      const std::string& before = names[order[i - 1]];
      const std::string& after = names[order[i]];
      const int sign = Sign(collation.Compare(before, after));
      EXPECT_LE(sign, 0) << locale << ": " << before << " before " << after;
      // Names that compare equal keep their order.
      if (sign == 0) {
        EXPECT_LT(order[i - 1], order[i]) << locale << ": " << before;
      }
    }
    // Over every pair, not only neighbours: the order is a sorting by the comparison.
    for (std::size_t i = 0; i < order.size(); ++i) {
      for (std::size_t j = i + 1; j < order.size(); ++j) {
        ASSERT_LE(Sign(collation.Compare(names[order[i]], names[order[j]])), 0)
            << locale << ": " << names[order[i]] << " before " << names[order[j]];
      }
    }
  }
}

TEST(CollationOrder, AClonedCollationOrdersAlike) {
  const Collation collation = Collation::ForLocale("sv_SE.UTF-8");
  const Collation clone = collation.Clone();
  const std::vector<std::string_view> names(std::begin(kNames), std::end(kNames));
  EXPECT_EQ(clone.Order(names), collation.Order(names));
}

}  // namespace
}  // namespace brenfold
