/*
 * Takes a shard's bytes out to a script and back, and word lists out to shards and back. One test
 * wraps short byte strings as scripts and undoes their base64 with a decoder of its own. The other
 * lets a PostingsBuilder hand its words to a ShardWriter with a small limit, collects the shards
 * from the writer's callback, and compares what they hold with the lists as decoded before they
 * were split.
 */
#include "indexing/full_text/index_shards.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "indexing/full_text/index_postings.h"
#include "indexing/sha256.h"
#include "support/shard_records.h"

namespace brenfold::full_text {
namespace {

// Gathers six bits a digit and puts out a byte once eight are waiting; bits left over at the
// padding are dropped. "YQ==" gives 12 bits: the byte 'a' and four unused. The text must hold this
// alphabet and '=' only.
std::string FromBase64(std::string_view text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<std::uint32_t>(digits.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// The script holds the shard's bytes and nothing else, under the digest's name.
TEST(IndexShards, AShardsScriptIsItsDataUnderItsDigest) {
  // Lengths 1, 2 and 3 need two, one and no '=' of padding. The last string gives its length
  // because it starts with a zero byte.
  for (const std::string& bytes : {std::string("a"), std::string("ab"), std::string("abc"),
                                   std::string("\x00\xFF\x80 word", 8)}) {
    Shard shard{"a", bytes, Sha256Hex(bytes)};
    const std::string script = ShardScript(shard);
    const std::string start = "brenfoldFullText(\"";
    ASSERT_EQ(script.substr(0, start.size()), start);
    ASSERT_EQ(script.substr(script.size() - 4), "\");\n");
    EXPECT_EQ(FromBase64(script.substr(start.size(), script.size() - start.size() - 4)), bytes);
    EXPECT_EQ(ShardFileName(shard), shard.sha256.substr(0, 32) + ".js");
  }
  // Three bytes become four digits; 22 is the wrapper, 18 characters before the data and 4 after
  // it.
  EXPECT_LE(ShardDataLimit() / 3 * 4 + 22, kShardFileBytes);
}

// Lists larger than a shard go on in the next, cut between documents, and read back as the
// lists they were; no shard passes its bound.
TEST(IndexShards, WordsFillShardsInOrderAndLongListsGoOn) {
  std::map<std::string, std::vector<Posting>> lists;
  PostingsBuilder builder(1 << 20);
  for (std::uint32_t document = 0; document < 300; ++document) {
    builder.Add(document, "common", document % 7);
    builder.Add(document, "common", 9);
    if (document % 50 == 3) builder.Add(document, "rare" + std::to_string(document), 1);
    builder.EndDocument();
  }
  std::vector<std::string> words;
  const std::size_t limit = 300;
  std::vector<Shard> shards;
  ShardWriter writer(limit, [&](const Shard& shard) {
    shards.push_back(shard);
    return true;
  });
  ASSERT_TRUE(
      builder.Finish([&](std::string_view word, std::string_view postings, std::uint32_t count) {
        words.emplace_back(word);
        ASSERT_TRUE(DecodePostings(postings, lists[std::string(word)]));
        EXPECT_TRUE(writer.Add(word, postings, count));
      }));
  ASSERT_TRUE(writer.Finish());
  EXPECT_GT(shards.size(), 3u);

  std::vector<std::string> read_words;
  for (const Shard& shard : shards) {
    EXPECT_LE(shard.bytes.size(), limit);
    EXPECT_EQ(shard.sha256, Sha256Hex(shard.bytes));
    const auto records = test_support::ShardRecords(shard.bytes);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(shard.first_word, records.front().word);
    for (const auto& record : records) {
      // A list that goes on in the next shard repeats its word there, so a word equal to the last
      // one read is counted once.
      if (read_words.empty() || read_words.back() != record.word) read_words.push_back(record.word);
    }
  }
  EXPECT_EQ(read_words, words);
  EXPECT_EQ(test_support::ShardLists(shards), lists);
}

}  // namespace
}  // namespace brenfold::full_text
