/*
 * Checks posting lists from the bytes up: single varints, the layout of one PostingList, then a
 * PostingsBuilder fed with a few hundred random documents. Documents go into a builder in rising
 * order with EndDocument after each, and Finish hands out the words with their encoded lists.
 * Whatever the memory bound, the split into several builders or the ranges of buckets, the lists
 * must come out the same. The random numbers start from a fixed seed, so separate builds see the
 * same documents.
 */
#include "indexing/full_text/index_postings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "indexing/full_text/index_varint.h"

namespace brenfold::full_text {
namespace {

TEST(IndexVarint, NumbersReadBackAndCutNumbersAreRefused) {
  // A byte carries seven bits of the number, so sizes change at 128 and at 16384, 32 bits need
  // five bytes and 64 bits need ten.
  for (const auto& [value, size] : std::vector<std::pair<std::uint64_t, std::size_t>>{
           {0, 1},
           {127, 1},
           {128, 2},
           {16383, 2},
           {16384, 3},
           {std::numeric_limits<std::uint32_t>::max(), 5},
           {std::numeric_limits<std::uint64_t>::max(), 10}}) {
    std::string bytes;
    AppendVarint(bytes, value);
    EXPECT_EQ(bytes.size(), size) << value;
    std::size_t pos = 0;
    // Starts at a value other than 0, so that the case of 0 shows that the number was really
    // stored.
    std::uint64_t read = 1;
    EXPECT_TRUE(ReadVarint(bytes, pos, read));
    EXPECT_EQ(read, value);
    EXPECT_EQ(pos, size);
    // Without its last byte a number still says that more follows. Reading it must fail and leave
    // pos where it was.
    if (size > 1) {
      pos = 0;
      EXPECT_FALSE(ReadVarint(std::string_view(bytes).substr(0, size - 1), pos, read)) << value;
      EXPECT_EQ(pos, 0u);
    }
  }
  // Past 64 bits.
  std::size_t pos = 0;
  std::uint64_t read = 0;
  // Eleven bytes of seven bits would make 77, and each of them says that another follows.
  EXPECT_FALSE(ReadVarint(std::string(11, '\x80'), pos, read));
}

// The layout, byte by byte: document gaps from the one after the last, counts, place gaps.
TEST(PostingList, HoldsGapsAndCounts) {
  PostingList list;
  for (const auto& [document, place] :
       std::vector<std::pair<std::uint32_t, std::uint32_t>>{{3, 0}, {3, 5}, {4, 2}, {10, 1}}) {
    list.Add(document, place);
  }
  list.Flush();
  // Document 3 is gap 3, count 2, places 0 and +5. Document 4 is gap 4 - (3 + 1) = 0, count 1,
  // place 2. Document 10 is gap 10 - (4 + 1) = 5, count 1, place 1. The length is given because
  // the zero bytes would otherwise end the string early.
  EXPECT_EQ(list.bytes(), std::string("\x03\x02\x00\x05\x00\x01\x02\x05\x01\x01", 10));
  EXPECT_EQ(list.documents(), 3u);
  std::vector<Posting> decoded;
  ASSERT_TRUE(DecodePostings(list.bytes(), decoded));
  EXPECT_EQ(decoded, (std::vector<Posting>{{3, {0, 5}}, {4, {2}}, {10, {1}}}));
  EXPECT_FALSE(DecodePostings(std::string_view(list.bytes()).substr(0, 9), decoded));
  // Gap 0 and count 0 would be a document without places, which is refused just like a list cut
  // short.
  EXPECT_FALSE(DecodePostings(std::string("\x00\x00", 2), decoded));
}

// A word said over and over in one file keeps a bounded list.
TEST(PostingList, KeepsABoundedCountOfPlacesInOneDocument) {
  PostingList list;
  for (std::uint32_t place = 0; place < kMostPlaces + 1000; ++place) list.Add(5, place);
  // The 1000 places dropped from document 5 must not disturb the gap or the count of the document
  // after it.
  list.Add(6, 0);
  list.Flush();
  std::vector<Posting> decoded;
  ASSERT_TRUE(DecodePostings(list.bytes(), decoded));
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[0].places.size(), kMostPlaces);
  EXPECT_EQ(decoded[0].places.back(), kMostPlaces - 1);
  EXPECT_EQ(decoded[1], (Posting{6, {0}}));
}

using Lists = std::vector<std::tuple<std::string, std::string, std::uint32_t>>;

// A corpus of documents drawn from a small vocabulary, most words rare, built under
// `bound`.
Lists Build(std::size_t bound, std::size_t* runs,
            std::map<std::string, std::vector<Posting>>* expected) {
  std::mt19937 random(7);
  PostingsBuilder builder(bound);
  for (std::uint32_t document = 0; document < 400; document += 1 + random() % 3) {
    const std::uint32_t length = random() % 60;
    for (std::uint32_t place = 0; place < length; ++place) {
      // The inner draw picks a vocabulary of 1 to 300 words and the outer one a word from it. So
      // w0 can come from any draw and is frequent, while w299 needs the full 300 and is rare.
      const std::string word = "w" + std::to_string(random() % (1 + random() % 300));
      builder.Add(document, word, place);
      if (expected) {
        auto& postings = (*expected)[word];
        // Documents only rise, so looking at the word's last posting is enough to know whether
        // this document already has one.
        if (postings.empty() || postings.back().document != document) {
          postings.push_back({document, {}});
        }
        postings.back().places.push_back(place);
      }
    }
    EXPECT_TRUE(builder.EndDocument());
  }
  *runs = builder.runs();
  Lists lists;
  EXPECT_TRUE(builder.Finish([&](std::string_view word, std::string_view bytes,
                                 std::uint32_t count) { lists.emplace_back(word, bytes, count); }));
  return lists;
}

// Past its bound the builder spills runs and merges them into the very lists it makes in
// memory.
TEST(PostingsBuilder, SpilledRunsMergeIntoTheListsMadeInMemory) {
  std::size_t runs = 0;
  std::map<std::string, std::vector<Posting>> expected;
  // The bound of 1 GiB is never reached, so this build makes no run and is the measure for the one
  // that spills.
  const Lists in_memory = Build(std::size_t{1} << 30, &runs, &expected);
  EXPECT_EQ(runs, 0u);
  const Lists spilled = Build(4096, &runs, nullptr);
  EXPECT_GT(runs, 5u);
  EXPECT_EQ(spilled, in_memory);

  ASSERT_EQ(in_memory.size(), expected.size());
  // A std::map keeps its words in byte order, so walking both in step also checks that Finish
  // gives the words sorted.
  auto want = expected.begin();
  for (const auto& [word, bytes, count] : in_memory) {
    EXPECT_EQ(word, want->first);
    std::vector<Posting> decoded;
    EXPECT_TRUE(DecodePostings(bytes, decoded)) << word;
    EXPECT_EQ(decoded, want->second) << word;
    EXPECT_EQ(count, want->second.size()) << word;
    ++want;
  }
}

// Builders of stretches of the documents, appended in order, merge into one builder's
// lists; any cut of the buckets into ranges gives them in pieces, in the same order.
TEST(PostingsBuilder, AppendedStretchesAndRangesOfBucketsGiveTheSameLists) {
  std::size_t runs = 0;
  const Lists whole = Build(std::size_t{1} << 30, &runs, nullptr);
  // The numbers must be drawn in the order Build draws them, length, words, then the step to the
  // next document, or the two corpora drift apart.
  std::mt19937 random(7);  // the same documents as Build's
  std::vector<std::unique_ptr<PostingsBuilder>> stretches;
  for (std::uint32_t document = 0; document < 400; document += 1 + random() % 3) {
    // A new builder starts with each hundred documents. Steps are at most 3, so no hundred is
    // passed over and 400 documents give four stretches.
    if (stretches.empty() || document / 100 != stretches.size() - 1) {
      // The first two builders have a small bound and the last two one they never reach, so runs
      // of both origins are merged.
      stretches.push_back(std::make_unique<PostingsBuilder>(document < 200 ? 2048 : 1 << 30));
    }
    const std::uint32_t length = random() % 60;
    for (std::uint32_t place = 0; place < length; ++place) {
      stretches.back()->Add(document, "w" + std::to_string(random() % (1 + random() % 300)), place);
    }
    EXPECT_TRUE(stretches.back()->EndDocument());
  }
  ASSERT_EQ(stretches.size(), 4u);
  PostingsBuilder& first = *stretches.front();
  for (auto& stretch : stretches) {
    // A stretch is spilled before it is appended, and the first, which receives the others, is
    // spilled before any of them. They must follow in document order, as the merged lists are to
    // rise by document.
    ASSERT_TRUE(stretch->Spill());
    if (stretch != stretches.front()) first.Append(*stretch);
  }
  std::uint64_t places = 0;
  for (const std::uint64_t count : first.bucket_places()) places += count;
  EXPECT_GT(places, 0u);
  // Each pair of neighbouring cuts is a range that leaves out its upper end. All the words begin
  // with w, so the ranges below WordBucket("w") hold none and must add nothing.
  for (const std::vector<std::size_t>& cuts : std::vector<std::vector<std::size_t>>{
           {0, kWordBuckets},
           {0, WordBucket("w2"), WordBucket("w5"), kWordBuckets},
           {0, 1, WordBucket("w"), WordBucket("w5") + 1, kWordBuckets}}) {
    Lists pieces;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      // The same builder is read again for every set of cuts, so finishing a range must not use up
      // its runs.
      EXPECT_TRUE(first.FinishBuckets(
          cuts[i], cuts[i + 1],
          [&](std::string_view word, std::string_view bytes, std::uint32_t count) {
            pieces.emplace_back(word, bytes, count);
          }));
    }
    EXPECT_EQ(pieces, whole) << cuts.size();
  }
}

// A word's bucket never comes before an earlier word's.
TEST(PostingsBuilder, BucketsFollowTheOrderOfTheWordsBytes) {
  // Sorted by unsigned bytes: the last three words begin with 0xC3, 0xE6 and 0xF0 and stand after
  // b. Taken as signed characters they would come before it.
  const std::vector<std::string> words = {"",
                                          "0",
                                          "a",
                                          "a0",
                                          "aa",
                                          "ab",
                                          "b",
                                          "\xC3\xA9",
                                          "\xE6\x9D\xB1\xE4\xBA\xAC",
                                          "\xF0\x9F\x98\x80"};
  for (std::size_t i = 1; i < words.size(); ++i) {
    // Neighbouring words may share a bucket, so equal is allowed here; only a step back would
    // break the order across ranges.
    EXPECT_LE(WordBucket(words[i - 1]), WordBucket(words[i])) << words[i];
    EXPECT_LT(WordBucket(words[i]), kWordBuckets);
  }
}

}  // namespace
}  // namespace brenfold::full_text
