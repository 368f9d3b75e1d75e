/*
 * Collects words document by document into varint lists, and hands them out sorted by word. Add
 * grows the lists in memory and EndDocument spills them to a run once they pass the bound. Finish
 * reads straight from memory if nothing was spilled; otherwise it spills the rest and has Merge
 * join the runs. Merge relies on the order of `runs_`: each run's documents must come after those
 * of the runs before it.
 */
#include "indexing/full_text/index_postings.h"

#include <algorithm>
#include <mutex>
#include <queue>

#include "indexing/full_text/index_varint.h"
#include "indexing/full_text/word_lists.h"
#include "platform/temporary_file.h"

namespace brenfold::full_text {

// A spilled run: its file, and where each bucket's records start in it.
struct PostingsBuilder::Run {
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, FileCloser> file;
  // Bucket b lies from starts[b] up to starts[b + 1]; two equal offsets mean that it has no words.
  std::vector<std::uint64_t> starts;  // kWordBuckets + 1 offsets
  // Held over a seek and the read after it, since all readers of the run share the file's one
  // position.
  mutable std::mutex mutex;
};

// The word's first 12 bits: "ab" (0x61 0x62) gives 0x616, or 1558. A missing byte counts as 0, so
// "a" gives 0x610 and does not land after "ab". Buckets thus never go against the order of the
// words' bytes, which Spill and Merge depend on.
std::size_t WordBucket(std::string_view word) {
  const auto byte = [&](std::size_t i) -> std::size_t {
    return i < word.size() ? static_cast<unsigned char>(word[i]) : 0;
  };
  return byte(0) << 4 | byte(1) >> 4;
}

namespace {

// What a word costs in memory beside its list: the map's node and the word's own bytes.
constexpr std::size_t kWordOverhead = 96;

// The lists in the order of their words' bytes.
std::vector<WordLists::Entry*> SortedEntries(WordLists& lists) {
  std::vector<WordLists::Entry*> sorted;
  sorted.reserve(lists.entries().size());
  for (WordLists::Entry& entry : lists.entries()) sorted.push_back(&entry);
  std::sort(sorted.begin(), sorted.end(),
            [&lists](const auto* a, const auto* b) { return lists.Word(*a) < lists.Word(*b); });
  return sorted;
}

bool WriteAll(std::FILE* file, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// A run's bytes from `begin` to `end`, read a block at a time; several readers of one run
// take turns with its file.
class RunBytes {
 public:
  RunBytes(std::FILE* file, std::mutex& mutex, std::uint64_t begin, std::uint64_t end)
      : file_(file), mutex_(mutex), next_(begin), end_(end) {}
  // False at the end, or where the file could not be read (`failed` then).
  bool Get(unsigned char& byte) {
    if (pos_ == block_.size() && !Fill()) return false;
    byte = static_cast<unsigned char>(block_[pos_++]);
    return true;
  }
  // `out` grows by what was read, not by `size` at once. Running out of bytes gives false without
  // setting `failed` here; RunReader::Next does that, as it knows it is inside a record.
  bool Take(std::uint64_t size, std::string& out) {
    out.clear();
    while (out.size() < size) {
      if (pos_ == block_.size() && !Fill()) return false;
      const std::size_t some = std::min<std::uint64_t>(size - out.size(), block_.size() - pos_);
      out.append(block_, pos_, some);
      pos_ += some;
    }
    return true;
  }
  bool failed = false;

 private:
  static constexpr std::size_t kBlock = 16 * 1024;
  bool Fill() {
    if (next_ >= end_) return false;
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, end_ - next_));
    block_.resize(size);
    pos_ = 0;
    const std::lock_guard lock(mutex_);
    if (std::fseek(file_, static_cast<long>(next_), SEEK_SET) != 0 ||
        std::fread(block_.data(), 1, size, file_) != size) {
      failed = true;
      return false;
    }
    next_ += size;
    return true;
  }

  std::FILE* file_;
  std::mutex& mutex_;
  std::uint64_t next_;
  std::uint64_t end_;
  std::string block_;
  std::size_t pos_ = 0;
};

// A run read back word by word.
class RunReader {
 public:
  explicit RunReader(RunBytes bytes) : bytes_(std::move(bytes)) {}
  // False at the run's end or where it is cut short (`failed` then tells).
  bool Next() {
    std::uint64_t size = 0;
    if (!Number(size, true)) return false;
    if (!bytes_.Take(size, word) || !Number(documents) || !Number(first) || !Number(last) ||
        !Number(size) || !bytes_.Take(size, postings)) {
      failed = true;
      return false;
    }
    return true;
  }
  bool Failed() const { return failed || bytes_.failed; }

  std::string word;
  std::string postings;
  std::uint64_t documents = 0;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  bool failed = false;

 private:
  // Seven bits a byte, the lowest first: 0x96 0x01 gives 22 + 128 = 150. A number still going on
  // after ten bytes is a failure.
  bool Number(std::uint64_t& value, bool may_end = false) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      unsigned char byte = 0;
      if (!bytes_.Get(byte)) {
        if (!(may_end && shift == 0)) failed = true;
        return false;
      }
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) return true;
    }
    failed = true;
    return false;
  }

  RunBytes bytes_;
};

}  // namespace

void PostingList::Add(std::uint32_t document, std::uint32_t place) {
  // Places 0 and 5 in document 3, then place 2 in document 7, give 3, 2, 0, 5 and 3, 1, 2: gap,
  // count, steps. The second gap is 7 - 3 - 1, as the next document is at least one further on. A
  // falling document or place would wrap the unsigned subtraction.
  if (documents_ == 0 || document != last_) {
    Flush();
    AppendVarint(bytes_, documents_ == 0 ? document : document - last_ - 1);
    last_ = document;
    ++documents_;
    places_start_ = bytes_.size();
    last_place_ = 0;
  }
  if (places_ < kMostPlaces) {
    AppendVarint(bytes_, place - last_place_);
    last_place_ = place;
    ++places_;
  }
}

// The count is known only when the document is done, so it is inserted before the places already
// written. After this the list may take only a later document: more places of the same one would
// get a second count. With no places pending, a further call changes nothing.
void PostingList::Flush() {
  if (places_ == 0) return;
  std::string count;
  AppendVarint(count, places_);
  bytes_.insert(places_start_, count);
  places_ = 0;
}

bool DecodePostings(std::string_view bytes, std::vector<Posting>& out) {
  out.clear();
  std::uint64_t document = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::uint64_t gap = 0;
    std::uint64_t count = 0;
    // Flush never writes a count of 0, so one marks damaged bytes. On false, `out` still holds the
    // postings decoded before.
    if (!ReadVarint(bytes, pos, gap) || !ReadVarint(bytes, pos, count) || count == 0) return false;
    document += out.empty() ? gap : gap + 1;
    Posting posting{static_cast<std::uint32_t>(document), {}};
    std::uint64_t place = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
      std::uint64_t step = 0;
      if (!ReadVarint(bytes, pos, step)) return false;
      place += step;
      posting.places.push_back(static_cast<std::uint32_t>(place));
    }
    out.push_back(std::move(posting));
  }
  return true;
}

PostingsBuilder::PostingsBuilder(std::size_t memory_bound)
    : memory_bound_(memory_bound), lists_(std::make_unique<WordLists>()) {}
PostingsBuilder::~PostingsBuilder() = default;

void PostingsBuilder::Add(std::uint32_t document, std::string_view word, std::uint32_t place,
                          bool may_start, bool may_go_on) {
  bool added = false;
  WordLists::Entry* entry = nullptr;
  if (may_start) {
    entry = &lists_->Find(word, added);
  } else {
    // A word the document may not start is not given an entry either.
    entry = lists_->Lookup(word);
    if (!entry) return;
  }
  PostingList& list = entry->list;
  const bool starts = added || list.documents() == 0 || list.last_document() != document;
  // An entry just added always passes: Find is reached only with `may_start`, so no empty list
  // stays behind.
  if (starts ? !may_start : !may_go_on) return;
  if (starts) ++document_words_;
  ++document_places_;
  // A new list is measured from 0, to charge the string's initial capacity too; afterwards only
  // growth in capacity is charged.
  const std::size_t before = added ? 0 : list.memory();
  if (added) memory_ += kWordOverhead + word.size();
  list.Add(document, place);
  memory_ += list.memory() - before;
  if (bucket_places_.empty()) bucket_places_.resize(kWordBuckets);
  ++bucket_places_[WordBucket(word)];
}

bool PostingsBuilder::EndDocument() {
  document_words_ = 0;
  document_places_ = 0;
  // Checked only here, so one large document can take memory past the bound before anything is
  // spilled.
  return memory_ <= memory_bound_ || Spill();
}

bool PostingsBuilder::Spill() {
  if (lists_->empty()) return true;
  const std::vector<WordLists::Entry*> sorted = SortedEntries(*lists_);
  auto run = std::make_unique<Run>();
  run->file.reset(platform::OpenTemporaryFile());
  if (!run->file) return false;
  std::FILE* const file = run->file.get();
  run->starts.reserve(kWordBuckets + 1);
  std::uint64_t offset = 0;
  std::string record;
  for (auto* entry : sorted) {
    const std::string_view word = lists_->Word(*entry);
    // Sorted words come in rising buckets. The loop below gives this bucket, and those skipped
    // before it, the current offset: if the first word is in bucket 5, starts[0] to starts[5] are
    // all 0.
    const std::size_t bucket = WordBucket(word);
    while (run->starts.size() <= bucket) run->starts.push_back(offset);
    PostingList& list = entry->list;
    // Needed before the list's size is taken, since it still inserts the last document's count.
    list.Flush();
    record.clear();
    AppendVarint(record, word.size());
    record += word;
    AppendVarint(record, list.documents());
    // The first document is the list's first number, as the list holds it.
    std::uint64_t first = 0;
    std::size_t pos = 0;
    ReadVarint(list.bytes(), pos, first);
    AppendVarint(record, first);
    AppendVarint(record, list.last_document());
    AppendVarint(record, list.bytes().size());
    if (!WriteAll(file, record) || !WriteAll(file, list.bytes())) return false;
    offset += record.size() + list.bytes().size();
  }
  while (run->starts.size() <= kWordBuckets) run->starts.push_back(offset);
  // The lists are dropped only once the run is wholly written, so a failure leaves them in memory.
  if (std::fflush(file) != 0) return false;
  lists_->clear();
  memory_ = 0;
  runs_.push_back(std::move(run));
  return true;
}

// Takes only runs. Lists still in `later`'s memory are not carried over, and lists still in this
// builder's would be spilled by Finish behind the later documents, so both must have spilled
// before.
void PostingsBuilder::Append(PostingsBuilder& later) {
  for (auto& run : later.runs_) runs_.push_back(std::move(run));
  later.runs_.clear();
  if (!later.bucket_places_.empty()) {
    if (bucket_places_.empty()) bucket_places_.resize(kWordBuckets);
    for (std::size_t i = 0; i < kWordBuckets; ++i) bucket_places_[i] += later.bucket_places_[i];
  }
}

bool PostingsBuilder::Finish(const PostingsSink& sink) {
  if (runs_.empty()) {
    for (WordLists::Entry* entry : SortedEntries(*lists_)) {
      entry->list.Flush();
      sink(lists_->Word(*entry), entry->list.bytes(), entry->list.documents());
    }
    lists_->clear();
    return true;
  }
  if (!lists_->empty() && !Spill()) return false;
  const bool merged = Merge(0, kWordBuckets, sink);
  runs_.clear();
  return merged;
}

// Sees only the runs, not lists still in memory. It leaves the runs in place for other ranges,
// whereas Finish drops them. `end` may be kWordBuckets, for which `starts` has its extra offset.
bool PostingsBuilder::FinishBuckets(std::size_t first, std::size_t end,
                                    const PostingsSink& sink) const {
  return Merge(first, end, sink);
}

bool PostingsBuilder::Merge(std::size_t first_bucket, std::size_t end_bucket,
                            const PostingsSink& sink) const {
  std::vector<RunReader> readers;
  readers.reserve(runs_.size());
  for (const auto& run : runs_) {
    readers.emplace_back(
        RunBytes(run->file.get(), run->mutex, run->starts[first_bucket], run->starts[end_bucket]));
  }
  // The runs' next words, the earliest run first among equal words: runs hold rising
  // documents one after another, so a word's lists join in the runs' order.
  // The heap holds the runs by their next words, held by the readers themselves.
  const auto later = [&readers](std::size_t a, std::size_t b) {
    const int order = readers[a].word.compare(readers[b].word);
    return order > 0 || (order == 0 && a > b);
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heads(later);
  for (std::size_t i = 0; i < readers.size(); ++i) {
    if (readers[i].Next()) heads.push(i);
    if (readers[i].Failed()) return false;
  }
  std::string word;
  std::string joined;
  while (!heads.empty()) {
    word = readers[heads.top()].word;
    joined.clear();
    std::uint64_t documents = 0;
    std::uint64_t last = 0;
    while (!heads.empty() && readers[heads.top()].word == word) {
      const std::size_t index = heads.top();
      RunReader& reader = readers[index];
      // Taken out before Next changes the reader's word: the heap compares by that word, and its
      // order would break if it changed inside.
      heads.pop();
      if (documents == 0) {
        joined = reader.postings;
      } else {
        // The first gap, from document 0 in its run, is taken again from the last document.
        std::size_t pos = 0;
        std::uint64_t first = 0;
        ReadVarint(reader.postings, pos, first);
        // If the joined list ends at document 7 and this run's begins at 12, the stored 12 becomes
        // 12 - 7 - 1 = 4. The bytes after it are relative to 12 and are copied as they are.
        AppendVarint(joined, reader.first - last - 1);
        joined.append(reader.postings, pos);
      }
      documents += reader.documents;
      last = reader.last;
      if (reader.Next()) heads.push(index);
      if (reader.Failed()) return false;
    }
    sink(word, joined, static_cast<std::uint32_t>(documents));
  }
  return true;
}

}  // namespace brenfold::full_text
