#include "indexing/found_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace brenfold {
namespace {

// Entries of every length keep their bytes and order, across the blocks they are held in:
// empty ones, ones that fill a block's end, and one longer than a block.
TEST(FoundList, KeepsEveryEntryAsAppended) {
  std::vector<std::string> expected;
  FoundList list;
  for (int i = 0; i < 70'000; ++i) {
    std::string entry;
    if (i % 1000 == 999) {
      entry = "";
    } else if (i == 31'337) {
      entry = "/" + std::string(3 << 20, 'L') + ".txt";
    } else {
      entry = "/d" + std::to_string(i % 97) + "/" + std::string(i % 40, 'x') + std::to_string(i);
    }
    if (i % 2 == 0) {
      list.push_back(entry);
    } else {
      const std::size_t cut = entry.size() / 2;
      list.push_back(std::string_view(entry).substr(0, cut), std::string_view(entry).substr(cut));
    }
    expected.push_back(std::move(entry));
  }
  ASSERT_EQ(list.size(), expected.size());
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(list[i], expected[i]) << i;
    bytes += expected[i].size();
  }
  EXPECT_EQ(list.bytes(), bytes);
  std::size_t i = 0;
  for (std::string_view entry : list) EXPECT_EQ(entry, expected[i++]);
  EXPECT_EQ(i, expected.size());
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
}

// Most entries are reached by their entry paths; the few that are not keep the path that
// reaches them beside it.
TEST(FoundList, EntriesReachedByAnotherPathKeepIt) {
  FoundList list;
  list.push_back("/a.txt");
  list.push_back("/sub?/", "??.txt", "/SUB_~1/", "NIHON~1.TXT");
  list.push_back("/sub/", "b.txt", "/sub/", "b.txt");
  list.push_back("/", "cafe.txt", "/", "CAF_~1.TXT");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"/a.txt", "/a.txt"},
      {"/sub?/??.txt", "/SUB_~1/NIHON~1.TXT"},
      {"/sub/b.txt", "/sub/b.txt"},
      {"/cafe.txt", "/CAF_~1.TXT"},
  };
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list[i], expected[i].first) << i;
    EXPECT_EQ(list.ReachPath(i), expected[i].second) << i;
  }
  list.clear();
  list.push_back("/c.txt");
  EXPECT_EQ(list.ReachPath(0), "/c.txt");
}

}  // namespace
}  // namespace brenfold
