// The postings of the full-text index: for each word, the documents that hold it and the
// places in each (for phrases). A word's list is, document after document in rising order:
// the gap from the document after the one before (the first from document 0), the count of
// the word's places in it, then the gaps between its places (the first from place 0), each
// a varint (index_varint.h).
//
// The lists are built in memory up to a bound; past it, between two documents, the lists so
// far are spilled in order of their words to a temporary file (a run), removed when it is
// closed, and the runs are merged at the end, so that memory does not grow with the text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brenfold::full_text {

// The places of a word kept in one document: past them its phrases there are not found,
// and the count, which ranks, is as high as it need be; no list grows with one file's size.
inline constexpr std::uint32_t kMostPlaces = 4096;

class WordLists;

// One word's list as it is built.
class PostingList {
 public:
  // Documents rising, places rising within a document; past kMostPlaces in one document
  // the places are left out.
  void Add(std::uint32_t document, std::uint32_t place);
  // The list so far, its last document's places included.
  void Flush();
  const std::string& bytes() const { return bytes_; }
  std::uint32_t documents() const { return documents_; }
  std::uint32_t last_document() const { return last_; }
  std::size_t memory() const { return bytes_.capacity(); }

 private:
  // The last document's gaps between places are in `bytes_` from `places_start_`, their
  // count put before them once the document is done.
  std::string bytes_;
  std::size_t places_start_ = 0;
  std::uint32_t places_ = 0;
  std::uint32_t last_place_ = 0;
  std::uint32_t last_ = 0;
  std::uint32_t documents_ = 0;
};

// A decoded list, for tests and for checks of what was written.
struct Posting {
  std::uint32_t document;
  std::vector<std::uint32_t> places;
  bool operator==(const Posting&) const = default;
};
// False where the bytes are not a whole list.
bool DecodePostings(std::string_view bytes, std::vector<Posting>& out);

// Words by their first bytes in this many buckets, in the order of the words' bytes, so
// that the spilled lists of a range of buckets can be merged apart from the others.
inline constexpr std::size_t kWordBuckets = 4096;
std::size_t WordBucket(std::string_view word);

// Each word's whole list, in the order of the words' bytes, with its count of documents.
using PostingsSink =
    std::function<void(std::string_view word, std::string_view postings, std::uint32_t documents)>;

class PostingsBuilder {
 public:
  // `memory_bound`: bytes of lists past which they are spilled at the next document's end.
  explicit PostingsBuilder(std::size_t memory_bound);
  ~PostingsBuilder();
  PostingsBuilder(const PostingsBuilder&) = delete;
  PostingsBuilder& operator=(const PostingsBuilder&) = delete;

  // Documents come in rising order, each one's words with their places. Without
  // `may_start`, only a word the document already holds is added; without `may_go_on`,
  // only one it does not hold yet.
  void Add(std::uint32_t document, std::string_view word, std::uint32_t place,
           bool may_start = true, bool may_go_on = true);
  // The words of the document under way, each once, and the places added for them.
  std::size_t document_words() const { return document_words_; }
  std::size_t document_places() const { return document_places_; }
  // False where a run could not be written (the error is in errno).
  bool EndDocument();
  // Every word's list; false where a run could not be read back.
  bool Finish(const PostingsSink& sink);
  std::size_t runs() const { return runs_.size(); }

  // The lists so far into a run, so that another builder can take them (Append); false
  // where it could not be written.
  bool Spill();
  // The runs of `later`, spilled, whose documents all come after this one's: the lists are
  // then those one builder makes of both builders' documents.
  void Append(PostingsBuilder& later);

  // Once spilled: the words' lists of buckets `first` to `end` - 1 only, from the runs,
  // which several threads may read at once, each its own range. False where a run could not
  // be read back.
  bool FinishBuckets(std::size_t first, std::size_t end, const PostingsSink& sink) const;
  // How many places each bucket's words were given, whatever the runs: a measure of the
  // work of merging it.
  const std::vector<std::uint64_t>& bucket_places() const { return bucket_places_; }

 private:
  struct Run;
  bool Merge(std::size_t first, std::size_t end, const PostingsSink& sink) const;

  std::size_t memory_bound_;
  std::size_t memory_ = 0;
  std::size_t document_words_ = 0;
  std::size_t document_places_ = 0;
  std::unique_ptr<WordLists> lists_;
  std::vector<std::unique_ptr<Run>> runs_;
  std::vector<std::uint64_t> bucket_places_;
};

}  // namespace brenfold::full_text
