// Sorting by collation keys orders names exactly as the comparison does.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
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

// Many names, as a huge folder has them, with names that compare equal, names that differ
// only in letter case and names that are not valid UTF-8: sorted in parts on several
// threads and merged, they come in the order one thread gives, which is the order of the
// comparison with equal names in their own order.
TEST(CollationOrder, ManyNamesOnSeveralThreadsComeInTheOrderOfOne) {
  std::vector<std::string> names;
  for (std::size_t i = 0; names.size() < 120'000; ++i) {
    const std::string base = kNames[i % std::size(kNames)];
    std::string name = std::to_string(i / std::size(kNames) % 389) + base;
    if (i / std::size(kNames) % 2 == 1) {
      for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
    }
    names.push_back(std::move(name));
  }
  const auto name_at = [&names](std::size_t i) { return std::string_view(names[i]); };
  for (const char* locale : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
    const Collation collation = Collation::ForLocale(locale);
    const std::vector<std::uint32_t> one = collation.Order(names.size(), name_at, 1);
    ASSERT_EQ(one.size(), names.size());
    for (std::size_t i = 1; i < one.size(); ++i) {
      const int sign = Sign(collation.Compare(names[one[i - 1]], names[one[i]]));
      ASSERT_LE(sign, 0) << locale << ": " << names[one[i - 1]] << " before " << names[one[i]];
      if (sign == 0) {
        ASSERT_LT(one[i - 1], one[i]) << locale << ": " << names[one[i]];
      }
    }
    // Parts of unequal number, odd and even, and more threads than parts.
    for (unsigned threads : {2u, 3u, 7u, 64u}) {
      EXPECT_EQ(collation.Order(names.size(), name_at, threads), one)
          << locale << ", " << threads << " threads";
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
