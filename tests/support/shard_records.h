// A full-text shard's records read back (index_shards.h), and each word's whole list from
// shards that may cut it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "indexing/full_text/index_postings.h"
#include "indexing/full_text/index_shards.h"
#include "indexing/full_text/index_varint.h"

namespace brenfold::test_support {

// Reads a shard's bytes from front to back as records laid end to end, each a length and a word, a
// document count, then a length and the postings. ShardLists takes these records shard by shard,
// decodes the postings and joins the pieces that share a word, checking each piece against its
// record's count.
struct ShardRecord {
  std::string word;
  std::uint32_t documents;
  std::string postings;
};

inline std::vector<ShardRecord> ShardRecords(const std::string& bytes) {
  std::vector<ShardRecord> records;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::uint64_t size = 0;
    std::uint64_t documents = 0;
    EXPECT_TRUE(full_text::ReadVarint(bytes, pos, size));
    ShardRecord record{bytes.substr(pos, size), 0, ""};
    pos += size;
    EXPECT_TRUE(full_text::ReadVarint(bytes, pos, documents));
    // From here size is the length of the postings in bytes, no longer the word's.
    EXPECT_TRUE(full_text::ReadVarint(bytes, pos, size));
    record.documents = static_cast<std::uint32_t>(documents);
    record.postings = bytes.substr(pos, size);
    pos += size;
    records.push_back(std::move(record));
  }
  return records;
}

inline std::map<std::string, std::vector<full_text::Posting>> ShardLists(
    const std::vector<full_text::Shard>& shards) {
  std::map<std::string, std::vector<full_text::Posting>> lists;
  for (const full_text::Shard& shard : shards) {
    for (const ShardRecord& record : ShardRecords(shard.bytes)) {
      std::vector<full_text::Posting> piece;
      EXPECT_TRUE(full_text::DecodePostings(record.postings, piece)) << record.word;
      EXPECT_EQ(piece.size(), record.documents) << record.word;
      // Pieces join in the order of the shards given: a word cut into 3 postings and then 2 gets
      // one list of 5.
      auto& all = lists[record.word];
      all.insert(all.end(), piece.begin(), piece.end());
    }
  }
  return lists;
}

}  // namespace brenfold::test_support
