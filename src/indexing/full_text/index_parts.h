// The full-text index's shards of documents beside those of its words (index_shards.h),
// and the directory that names them all in the page:
// - L: each document's count of words, from the shard's first document on, as varints;
// - E: one zlib stream (zlib_stream.h) of the excerpts (excerpt.h) of the shard's
//   documents, each its byte length as a varint, then its UTF-8;
// and the directory's lines, the first `brenfold-full-text TAB 1 TAB GENERATION TAB
// DOCUMENTS TAB EXCERPT_BYTES`, then a line a shard: `W TAB SHA256 TAB FIRST_WORD_HEX`,
// `L TAB SHA256 TAB FIRST_DOCUMENT TAB COUNT`, `E TAB ...` alike, each kind in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "indexing/full_text/index_shards.h"

namespace brenfold::full_text {

// Excerpts of this many documents make an E shard: small, so that showing one excerpt
// decompresses little.
inline constexpr std::uint32_t kExcerptShardDocuments = 128;

// A shard of documents `first` to `first + count - 1`.
struct DocumentShard {
  Shard shard;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// `excerpts`: each document's, as AppendExcerpt framed them.
void AppendExcerpt(std::string& excerpts, std::string_view excerpt);
DocumentShard ExcerptShard(std::uint32_t first, std::uint32_t count, std::string_view excerpts);

// The lengths of documents from 0 on, in shards of `limit` bytes of data at most.
std::vector<DocumentShard> LengthShards(const std::vector<std::uint32_t>& lengths,
                                        std::size_t limit);

struct IndexDirectory {
  std::uint64_t generation = 0;
  std::uint32_t documents = 0;
  std::size_t excerpt_bytes = 0;
  std::vector<Shard> words;  // their bytes need not be kept
  std::vector<DocumentShard> lengths;
  std::vector<DocumentShard> excerpts;
};

// Its lines, each ending in '\n'.
std::string DirectoryText(const IndexDirectory& directory);

}  // namespace brenfold::full_text
