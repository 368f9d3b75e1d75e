// The full-text index's words in shards: the words in the order of their bytes, each
// shard's records one after another, a record the word (its length, its bytes), its count
// of documents in the record and the byte length of its postings (index_postings.h), then
// the postings, numbers as varints. A word whose list would not fit a shard goes on in the
// next, its list cut between documents (the first document of each piece counted from 0).
//
// A shard reaches the page as a classic script that holds data only: one call with the
// shard's bytes in base64, which the page refuses unless their SHA-256 is the one it knows.
// Its file is named by that digest, nothing of the files' names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brenfold::full_text {

// The bound of a shard's file, the script around its data included.
inline constexpr std::size_t kShardFileBytes = 8 * 1024 * 1024;

struct Shard {
  std::string first_word;  // of its first record
  std::string bytes;
  std::string sha256;  // of `bytes`, lower-case hexadecimal
};
using ShardSink = std::function<bool(const Shard& shard)>;

class ShardWriter {
 public:
  // `limit`: the bytes of a shard's data, before base64.
  ShardWriter(std::size_t limit, ShardSink sink) : limit_(limit), sink_(std::move(sink)) {}
  // Words in rising order of their bytes; false where the sink refused a shard.
  bool Add(std::string_view word, std::string_view postings, std::uint32_t documents);
  bool Finish();

 private:
  bool Record(std::string_view word, std::string_view postings, std::uint32_t documents);
  bool Close();

  std::size_t limit_;
  ShardSink sink_;
  Shard shard_;
  bool ok_ = true;
};

// The data bytes a shard file of kShardFileBytes may carry.
std::size_t ShardDataLimit();

// The shard's file: its name and its text.
std::string ShardFileName(const Shard& shard);
std::string ShardScript(const Shard& shard);

}  // namespace brenfold::full_text
