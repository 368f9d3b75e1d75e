/*
 * Takes documents one at a time from text to postings, then passes each finished list on to the
 * shard writer. Text and EndDocument need a BeginDocument before them, because the splitter exists
 * only between the two.
 */
#include "indexing/full_text/index_builder.h"

namespace brenfold::full_text {

IndexBuilder::IndexBuilder(std::size_t memory_bound) : postings_(memory_bound) {}

void IndexBuilder::BeginDocument(std::uint32_t document) {
  document_ = document;
  length_ = 0;
  words_.emplace([this](std::string_view word, std::uint32_t place) {
    length_ = place + 1;
    postings_.Add(document_, word, place);
  });
}

bool IndexBuilder::EndDocument() {
  words_->Finish();
  words_.reset();
  // A document number passed over leaves a 0 here, so `lengths_` stays indexed by number.
  if (lengths_.size() <= document_) lengths_.resize(document_ + 1, 0);
  lengths_[document_] = length_;
  return postings_.EndDocument();
}

bool IndexBuilder::Finish(std::size_t shard_limit, const ShardSink& sink) {
  ShardWriter writer(shard_limit, sink);
  bool ok = true;
  const bool read = postings_.Finish(
      [&](std::string_view word, std::string_view postings, std::uint32_t documents) {
        ok = ok && writer.Add(word, postings, documents);
      });
  return read && ok && writer.Finish();
}

}  // namespace brenfold::full_text
