/*
 * Feeds the same three small documents to an IndexBuilder under different bounds and checks the
 * words, places and lengths that come out. Build runs the whole sequence: the text of a document
 * goes in between BeginDocument and EndDocument, then Finish hands the shards to a callback that
 * copies them. The tests decode the shards with ShardLists, or compare their bytes where the
 * layout must match too.
 */
#include "indexing/full_text/index_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/shard_records.h"

namespace brenfold::full_text {
namespace {

struct Built {
  std::vector<Shard> shards;
  std::vector<std::uint32_t> lengths;
};

// Documents 0, 2 and 5 (1, 3 and 4 are not read), their text in pieces.
Built Build(std::size_t memory_bound, std::size_t shard_limit) {
  const std::map<std::uint32_t, std::vector<std::string>> documents = {
      {0, {"The meeting moved ", "to Fri", "day."}},
      {2, {"Friday: 東京", "都 meeting"}},
      {5, {"Nothing here but ", "moved boxes and more boxes"}},
  };
  IndexBuilder builder(memory_bound);
  for (const auto& [document, pieces] : documents) {
    builder.BeginDocument(document);
    for (const std::string& piece : pieces) builder.Text(piece);
    EXPECT_TRUE(builder.EndDocument());
  }
  Built built;
  EXPECT_TRUE(builder.Finish(shard_limit, [&](const Shard& shard) {
    built.shards.push_back(shard);
    return true;
  }));
  built.lengths = builder.lengths();
  return built;
}

using test_support::ShardLists;

TEST(IndexBuilder, DocumentsWordsAndPlacesFromTheirText) {
  const Built built = Build(1 << 20, 1 << 20);
  ASSERT_EQ(built.shards.size(), 1u);
  // Lengths are indexed by document number, so the skipped 1, 3 and 4 hold 0. Document 2 counts 4:
  // friday, the overlapping pairs 東京 and 京都, and meeting.
  EXPECT_EQ(built.lengths, (std::vector<std::uint32_t>{5, 0, 4, 0, 0, 8}));
  const auto lists = ShardLists(built.shards);
  EXPECT_EQ(lists.at("friday"), (std::vector<Posting>{{0, {4}}, {2, {0}}}));
  EXPECT_EQ(lists.at("moved"), (std::vector<Posting>{{0, {2}}, {5, {3}}}));
  EXPECT_EQ(lists.at("boxes"), (std::vector<Posting>{{5, {4, 7}}}));
  // A pair across two pieces of text.
  EXPECT_EQ(lists.at("京都"), (std::vector<Posting>{{2, {2}}}));
  // The end of a piece does not end a word: "to Fri" and "day." make friday alone.
  EXPECT_EQ(lists.count("fri"), 0u);
}

// Spilled or not, in small shards or one, the index says the same; the same bound gives
// the same bytes.
TEST(IndexBuilder, TheBoundsChangeNothingButTheLayout) {
  const Built whole = Build(1 << 20, 1 << 20);
  const Built spilled = Build(1, 1 << 20);
  ASSERT_EQ(spilled.shards.size(), whole.shards.size());
  EXPECT_EQ(spilled.shards[0].bytes, whole.shards[0].bytes);
  // A list's bytes depend on where shards are cut, so here only the decoded lists can be compared.
  const Built small = Build(1, 40);
  EXPECT_GT(small.shards.size(), 3u);
  EXPECT_EQ(ShardLists(small.shards), ShardLists(whole.shards));
  EXPECT_EQ(small.lengths, whole.lengths);
}

}  // namespace
}  // namespace brenfold::full_text
