#include "indexing/ordered_chunks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "indexing/resource_limits.h"
#include "indexing/text_budget.h"
#include "indexing/thread_growth.h"
#include "indexing/worker_threads.h"
#include "platform/code_page.h"
#include "platform/processors.h"

namespace brenfold {

namespace {

constexpr auto kProgressInterval = kLongestReportGap;

// What is made ahead of the chunk being written is bounded, so that the memory stays the same
// however long the list and however many threads make it: so many chunks ahead
// (ChunksAhead), each of so many entries and so much text at the most, and all of their
// text within kBytesAhead, each chunk under way counted kEntryReserve more for the entry it
// makes, and room for a text as large as the largest made so far (TextBudget): past that,
// makers wait.
constexpr std::size_t kMostChunkEntries = 256;
constexpr std::int64_t kBytesAhead = 16 << 20;
// What an entry under way holds besides its text: its file's block, what that decodes to.
constexpr std::int64_t kEntryReserve = 32 << 10;
// An entry that takes a chunk's text past this (the preview of a file with a huge line) is
// left to the page's own thread, which hands a line of any length on a block at a time.
constexpr std::size_t kMostChunkBytes = 1 << 20;
// A slot keeps text of its usual size from chunk to chunk, not an unusual one.
constexpr std::size_t kUsualChunkBytes = 256 * 1024;

// Small lists are cut finer, so that all threads have work.
std::size_t EntriesPerChunk(std::size_t count, unsigned threads) {
  return std::clamp<std::size_t>(count / (threads * std::size_t{4}), 1, kMostChunkEntries);
}
std::size_t ChunksAhead(unsigned threads) {
  return 2 * std::size_t{threads} + 2;
}

class OrderedChunks {
 public:
  OrderedChunks(const IndexingContext& context, std::size_t count, const EntryWriter& writer,
                IndexGaps* gaps)
      : context_(context),
        count_(count),
        writer_(writer),
        gaps_(gaps),
        chunk_entries_(EntriesPerChunk(count, context.threads)),
        chunks_((count + chunk_entries_ - 1) / chunk_entries_),
        // Room for the most threads; only a window of them is used (see Grow).
        slots_(ChunksAhead(MostThreads(context))),
        window_(ChunksAhead(context.threads)) {}
  ~OrderedChunks() {
    Stop();
    threads_.Join();
  }
  OrderedChunks(const OrderedChunks&) = delete;
  OrderedChunks& operator=(const OrderedChunks&) = delete;

  void Write(const PageText& page_text, platform::EntryProbe& probe, PageFile& page,
             IndexProgress* progress);

 private:
  static constexpr std::size_t kNoChunk = SIZE_MAX;
  // An entry that could not be read, to be named in order.
  struct EntryGap {
    std::size_t entry;
    std::string path;
    std::string reason;
  };
  struct Slot {
    std::size_t chunk = kNoChunk;  // the chunk it holds, once made
    std::string text;
    // Entries left to the page's thread: where in `text` they go, and which.
    std::vector<std::pair<std::size_t, std::size_t>> left_over;
    std::vector<EntryGap> gaps;
    std::int64_t accounted = 0;  // what budget_ counts of `text`
    std::int64_t reserved = 0;   // what budget_ holds for the chunk under way
  };
  // What one thread makes entries with.
  struct Maker {
    const PageText& page_text;
    platform::EntryProbe& probe;
    std::string source_path = {};
    bool grows = false;  // a worker's requests tell the thread growth of the disk
    // The page's own thread: the page it writes into, telling `progress` of each entry.
    const PageFile* page = nullptr;
    IndexProgress* progress = nullptr;
    // No worker started: no other step can hold files.
    bool alone = false;
  };
  enum class Turn { kMade, kOwn, kStopped };

  Turn Await(std::size_t index, IndexProgress* progress);
  bool MakeChunk(std::size_t index, Maker& maker, PageOutput& out, Slot& slot);
  bool WriteEntry(Maker& maker, std::size_t entry, PageOutput& out, platform::IoError& failure);
  void TakeChunk(Slot& slot, Maker& maker, PageFile& page);
  void Work();
  void Grow();
  bool Takeable() const;
  bool WantsAnother() const;
  void StartAnother();
  void Stop();

  const IndexingContext& context_;
  const std::size_t count_;
  const EntryWriter& writer_;
  IndexGaps* const gaps_;
  const std::size_t chunk_entries_;
  const std::size_t chunks_;
  std::vector<Slot> slots_;

  std::mutex mutex_;
  unsigned workers_ = 0;                 // started
  std::size_t idle_ = 0;                 // workers waiting for a chunk to take, not parked
  std::size_t window_;                   // chunks made ahead of the one being written, at most
  std::condition_variable room_;         // for the workers: a slot is free
  std::condition_variable chunk_ready_;  // for the page's thread
  std::condition_variable parked_;       // for the workers the growth has no work for
  std::size_t next_chunk_ = 0;           // the first that no thread has taken
  std::size_t chunks_written_ = 0;
  bool stopping_ = false;
  std::atomic<bool> stop_{false};
  TextBudget budget_{kBytesAhead, kEntryReserve, kMostChunkBytes};
  RetryAlone retry_;
  ThreadGrowth growth_{context_.threads, MostThreads(context_), platform::UsableProcessors(),
                       platform::ProcessorTimeUsed};
  std::atomic<unsigned> next_worker_{0};
  WorkerThreads threads_;
};

void OrderedChunks::Write(const PageText& page_text, platform::EntryProbe& probe, PageFile& page,
                          IndexProgress* progress) {
  // One worker to begin with; each starts one more as it takes a chunk while others are
  // there to take and no worker waits for them (see Work).
  const unsigned wanted = count_ > 1 && context_.threads > 1 ? 1 : 0;
  const unsigned started = threads_.Start(
      wanted, [this] { Work(); }, [this] { Stop(); });
  {
    const std::lock_guard lock(mutex_);
    workers_ = started;
  }
  Maker own{.page_text = page_text,
            .probe = probe,
            .page = &page,
            .progress = progress,
            .alone = started == 0};
  for (std::size_t index = 0; index < chunks_ && page.ok(); ++index) {
    Slot& slot = slots_[index % slots_.size()];
    const Turn turn = Await(index, progress);
    if (turn == Turn::kStopped) break;
    const bool whole = turn == Turn::kMade || MakeChunk(index, own, page, slot);
    TakeChunk(slot, own, page);
    if (!whole) break;
    {
      const std::lock_guard lock(mutex_);
      slot.chunk = kNoChunk;
      if (slot.text.capacity() > 4 * kUsualChunkBytes || budget_.Tight()) {
        std::string().swap(slot.text);
      }
      ++chunks_written_;
    }
    budget_.Written(index, slot.accounted, slot.text.capacity());
    room_.notify_one();  // one chunk more may be made
    // A chunk of its own has told of each entry.
    if (progress != nullptr && turn == Turn::kMade) {
      progress->EntryWritten(std::min((index + 1) * chunk_entries_, count_), count_);
    }
  }
  Stop();
  threads_.Join();
  threads_.Rethrow();
}

// Waits until a worker has made chunk `index`, and tells `progress` meanwhile how far the
// page is, however long a lookup takes; or takes the chunk where no worker is there for it.
// While there are workers the page's thread makes none itself, so that it never waits on a
// lookup of its own to tell how far it is.
OrderedChunks::Turn OrderedChunks::Await(std::size_t index, IndexProgress* progress) {
  const Slot& slot = slots_[index % slots_.size()];
  std::unique_lock lock(mutex_);
  const auto settled = [&] {
    return stopping_ || slot.chunk == index || (workers_ == 0 && next_chunk_ == index);
  };
  while (!chunk_ready_.wait_for(lock, kProgressInterval, settled)) {
    if (progress == nullptr) continue;
    lock.unlock();
    progress->EntryWritten(std::min(index * chunk_entries_, count_), count_);
    lock.lock();
  }
  if (stopping_) return Turn::kStopped;
  if (slot.chunk == index) return Turn::kMade;
  ++next_chunk_;
  return Turn::kOwn;
}

// Makes the entries of chunk `index` into `out`: its slot's text on a worker, the page itself
// on the page's own thread. Those that could not be read go to the slot's gaps, those that
// take a chunk's text past its bound to its left-overs. False when the chunk is not whole:
// the run was stopped, or the page is lost.
bool OrderedChunks::MakeChunk(std::size_t index, Maker& maker, PageOutput& out, Slot& slot) {
  slot.text.clear();
  slot.left_over.clear();
  slot.gaps.clear();
  // A worker's text waits for room; the page's own goes straight into the page.
  const bool held = maker.page == nullptr;
  const std::size_t first = index * chunk_entries_;
  const std::size_t end = std::min(count_, (index + 1) * chunk_entries_);
  for (std::size_t entry = first; entry < end; ++entry) {
    // A stopped run does not wait for the rest of a chunk, nor a lost page.
    if (stop_.load(std::memory_order_relaxed)) return false;
    if (maker.page != nullptr && !maker.page->ok()) return false;
    std::int64_t room = 0;  // for this entry's text, till it counts
    if (held &&
        !(entry == first ? budget_.Reserve(index, slot.reserved)
                         : budget_.Proceed(index, slot.text.size(), slot.text.capacity(), room))) {
      return false;
    }
    const std::uint64_t start = out.offset();
    platform::IoError failure;
    const bool read = WriteEntry(maker, entry, out, failure);
    const auto saturated = [this] {
      const std::lock_guard lock(mutex_);
      return WantsAnother();
    };
    if (maker.grows && growth_.Completed(1, saturated)) Grow();
    if (out.Stopped()) {
      out.TakeBackTo(start);
      slot.left_over.emplace_back(start, entry);
    } else {
      if (held) budget_.Saw(out.offset() - start);
      if (!read) slot.gaps.push_back({entry, maker.source_path, std::move(failure.reason)});
    }
    if (held) {
      budget_.Count(slot.accounted, slot.text.capacity());
      budget_.Settle(room);
    }
    if (maker.progress != nullptr) maker.progress->EntryWritten(entry + 1, count_);
  }
  if (held && end > first) budget_.Settle(slot.reserved);
  return true;
}

// One entry into `out`; false, with `failure` filled, when it could not be looked up or read.
// One that failed for want of open files or memory is taken back and written once more while
// no other thread's step holds files; failing then too, it fails the run.
bool OrderedChunks::WriteEntry(Maker& maker, std::size_t entry, PageOutput& out,
                               platform::IoError& failure) {
  const auto write = [&] {
    return writer_.Write(maker.page_text, maker.probe, entry, maker.source_path, out, failure);
  };
  const std::uint64_t start = out.offset();
  std::optional<RetryAlone::Step> step;
  if (!maker.alone) step.emplace(retry_);
  if (write()) return true;
  if (!IsTransient(failure)) return false;
  out.TakeBackTo(start);
  if (step) step->BecomeAlone();
  if (write()) return true;
  if (IsTransient(failure)) throw RunFailure(false, maker.source_path, failure.reason);
  return false;
}

// Into the page: the slot's text, with its left-over entries written where they belong, and
// then its gaps in order.
void OrderedChunks::TakeChunk(Slot& slot, Maker& maker, PageFile& page) {
  std::size_t written = 0;
  for (const auto& [offset, entry] : slot.left_over) {
    page.Append(std::string_view(slot.text).substr(written, offset - written));
    written = offset;
    platform::IoError failure;
    if (!WriteEntry(maker, entry, page, failure)) {
      slot.gaps.push_back({entry, maker.source_path, std::move(failure.reason)});
    }
  }
  page.Append(std::string_view(slot.text).substr(written));
  if (gaps_ == nullptr) return;
  std::sort(slot.gaps.begin(), slot.gaps.end(),
            [](const EntryGap& a, const EntryGap& b) { return a.entry < b.entry; });
  for (const EntryGap& gap : slot.gaps) gaps_->FileNotRead(gap.path, gap.reason);
}

void OrderedChunks::Work() {
  // A code page converter keeps state, so each thread has its own.
  const CodePage code_page = context_.code_page.Clone();
  const PageText page_text(context_.variant, code_page, context_.path_rules);
  const std::unique_ptr<platform::EntryProbe> probe = context_.file_system.StartProbe();
  Maker maker{.page_text = page_text, .probe = *probe, .grows = true};
  // Past the threads the growth has working, a worker waits (see ThreadGrowth).
  const unsigned me = next_worker_.fetch_add(1);
  for (;;) {
    std::size_t index;
    bool another;
    {
      std::unique_lock lock(mutex_);
      parked_.wait(lock, [&] { return stopping_ || me < growth_.active(); });
      ++idle_;
      room_.wait(lock, [this] { return stopping_ || next_chunk_ == chunks_ || Takeable(); });
      --idle_;
      if (stopping_ || next_chunk_ == chunks_) return;
      index = next_chunk_++;
      another = WantsAnother();
    }
    if (another) StartAnother();
    // Its slot's chunk before it has been written.
    Slot& slot = slots_[index % slots_.size()];
    HeldText chunk(slot.text, kMostChunkBytes);
    if (!MakeChunk(index, maker, chunk, slot)) return;
    {
      const std::lock_guard lock(mutex_);
      slot.chunk = index;
    }
    chunk_ready_.notify_one();  // only the page's thread waits for it
  }
}

// With mutex_ held: whether a chunk may be taken now.
bool OrderedChunks::Takeable() const {
  return next_chunk_ < chunks_ && next_chunk_ < chunks_written_ + window_;
}

// With mutex_ held: whether one more worker would have a chunk to make at once. Not while a
// worker waits for a chunk, nor while a maker waits for room for its text: a thousand
// threads named for a page the page's own thread cannot write as fast as they make it
// mostly never start.
bool OrderedChunks::WantsAnother() const {
  return Takeable() && idle_ == 0 && budget_.waiting() == 0;
}

void OrderedChunks::StartAnother() {
  threads_.GrowBy(1, growth_.active());
  const unsigned workers = threads_.count();
  const std::lock_guard lock(mutex_);
  workers_ = workers;
}

// The threads the growth wants working, each with chunks of its own to make: woken where
// parked, one more started where a chunk waits for none; fewer make fewer ahead.
void OrderedChunks::Grow() {
  const unsigned active = growth_.active();
  bool another;
  {
    const std::lock_guard lock(mutex_);
    window_ = std::min(slots_.size(), ChunksAhead(active));
    another = WantsAnother();
  }
  parked_.notify_all();
  room_.notify_all();
  if (another) StartAnother();
}

void OrderedChunks::Stop() {
  stop_.store(true);
  budget_.Stop();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  chunk_ready_.notify_all();
  parked_.notify_all();
}

}  // namespace

void WriteInOrderedChunks(const IndexingContext& context, std::size_t count,
                          const EntryWriter& writer, const PageText& page_text,
                          platform::EntryProbe& probe, PageFile& page, IndexProgress* progress,
                          IndexGaps* gaps) {
  // Each thread's probe holds its folder and a file it reads, as does the page's own.
  const IndexingContext within = WithinOpenFiles(context, 2, 2);
  OrderedChunks(within, count, writer, gaps).Write(page_text, probe, page, progress);
}

}  // namespace brenfold
