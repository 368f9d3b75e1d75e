// The full-text index of a run's documents, numbered as the page numbers its entries: each
// document's text split into words (words.h), their postings built within a memory bound
// (index_postings.h) and written out as shards (index_shards.h), with each document's
// count of words, which ranks its matches. The same documents give the same shards
// whatever the bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "indexing/full_text/index_postings.h"
#include "indexing/full_text/index_shards.h"
#include "indexing/full_text/words.h"

namespace brenfold::full_text {

class IndexBuilder {
 public:
  explicit IndexBuilder(std::size_t memory_bound);

  // Documents in rising order; one whose text is not read is left out (its count is 0).
  void BeginDocument(std::uint32_t document);
  void Text(std::string_view utf8) { words_->Feed(utf8); }
  // False where the postings could not be spilled.
  bool EndDocument();

  // The shards, each of `shard_limit` bytes of data at most.
  bool Finish(std::size_t shard_limit, const ShardSink& sink);
  // Words of each document, by its number.
  const std::vector<std::uint32_t>& lengths() const { return lengths_; }

 private:
  PostingsBuilder postings_;
  std::optional<WordSplitter> words_;  // of the document under way
  std::uint32_t document_ = 0;
  std::uint32_t length_ = 0;
  std::vector<std::uint32_t> lengths_;
};

}  // namespace brenfold::full_text
