// What the page writers share: the page's file, written in large blocks; the page text of
// a run of entries made on worker threads while the page is written; each entry looked up;
// and the size an entry prints. A page form gives only its own lines (WritePageForm).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "indexing/found_list.h"
#include "indexing/indexing_context.h"
#include "indexing/link_base.h"
#include "indexing/page_text.h"
#include "indexing/preview.h"
#include "indexing/progress.h"
#include "indexing/scarce_files.h"
#include "indexing/text_rules.h"
#include "indexing/worker_threads.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

namespace brenfold::page_writing {

// The lines of page text, each ended by CR LF, as both outputs of page text write them:
// `Out` holds the text (line()) and hands it on when it has enough (Spill()).
template <typename Out>
class PageLines {
 public:
  void EndLine() {
    Text() += "\r\n";
    Self().Spill();
  }
  void WriteLine(std::string_view text) {
    Text() += text;
    EndLine();
  }

 private:
  Out& Self() { return static_cast<Out&>(*this); }
  std::string& Text() { return Self().line(); }
};

// Collects lines and hands them to the file in large blocks; after the first failure,
// which fills `error` when given, it writes nothing more.
class PageWriter : public PageLines<PageWriter> {
 public:
  PageWriter(platform::ReplacementFile& file, platform::IoError* error)
      : file_(file), error_(error) {}

  std::string& line() { return line_; }
  // Text made elsewhere, whole lines.
  void Append(std::string_view text) {
    line_ += text;
    Spill();
  }
  // Hands a full block on, even in the middle of a line: a line has no length limit.
  void Spill() {
    if (line_.size() >= kBlockSize) Flush();
  }
  // Where the next byte goes in the page.
  std::uint64_t offset() const { return written_ + line_.size(); }
  // Takes back every byte from `offset` on, whether still here or already in the file.
  void RewindTo(std::uint64_t offset) {
    if (offset >= written_) {
      line_.resize(offset - written_);
      return;
    }
    line_.clear();
    if (ok_) ok_ = file_.TruncateTo(offset, error_);
    written_ = offset;
  }
  // False once a write has failed: the page is lost, and nothing more is worth working out.
  bool ok() const { return ok_; }
  // The page takes a line of any length, a block at a time.
  bool stopped() const { return false; }
  bool Finish() {
    Flush();
    return ok_ && file_.Commit(error_);
  }

 private:
  static constexpr std::size_t kBlockSize = 256 * 1024;
  void Flush() {
    if (ok_ && !line_.empty()) ok_ = file_.Write(line_.data(), line_.size(), error_);
    written_ += line_.size();
    line_.clear();
  }

  platform::ReplacementFile& file_;
  platform::IoError* error_;
  std::string line_;
  std::uint64_t written_ = 0;  // bytes handed to the file
  bool ok_ = true;
};

// The page text of a run of entries, made on a worker thread while the page is written.
// It holds a limited amount: an entry that would take it past the limit (the preview of a
// file with a huge line) stops and is left to the thread that writes the page, which hands
// a line of any length on a block at a time.
class ChunkText : public PageLines<ChunkText> {
 public:
  explicit ChunkText(std::string& text) : text_(text) {}

  std::string& line() { return text_; }
  void Spill() {
    if (text_.size() > kLimit) stopped_ = true;
  }
  std::uint64_t offset() const { return text_.size(); }
  void RewindTo(std::uint64_t offset) { text_.resize(offset); }
  bool stopped() const { return stopped_; }
  void Restart() { stopped_ = false; }

 private:
  static constexpr std::size_t kLimit = 1 << 20;
  std::string& text_;
  bool stopped_ = false;
};

// A preview on its way into `Out`, a PageWriter or a ChunkText: a discarded one is taken
// back to where it began.
template <typename Out>
class OutPreview final : public PreviewSink {
 public:
  explicit OutPreview(Out& out) : out_(out), start_(out.offset()) {}
  std::string& text() override { return out_.line(); }
  void Spill() override { out_.Spill(); }
  void Discard() override { out_.RewindTo(start_); }
  bool Stopped() const override { return out_.stopped(); }

 private:
  Out& out_;
  std::uint64_t start_;
};

inline std::int32_t PrintedSize(const std::optional<platform::EntryInfo>& info) {
  if (!info || info->kind == platform::EntryKind::kFolder) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(info->size));
}

// One entry of the found list, looked up, as a page form writes it.
struct PageEntry {
  std::size_t index;                               // in the found list
  std::string_view path;                           // its entry path
  const std::string& source_path;                  // the text folder's path with it
  const std::optional<platform::EntryInfo>& info;  // none when it could not be looked up
};

// What every line of a page is made from, on whichever thread makes it.
struct PageRun {
  const IndexingContext& context;
  const FoundList& found;
  const LinkBase& link_base;
};

// Appends the preview of `entry`; false, with `failure` filled, when it could not be read for
// another reason than its absence.
inline bool AppendPreviewNotingFailure(const PageRun& run, const PageText& page_text,
                                       platform::EntryProbe& probe, const PageEntry& entry,
                                       PreviewSink& sink, platform::IoError& failure) {
  platform::IoError preview_failure;
  if (AppendPreviewOf(run.context, page_text, probe, entry.source_path, entry.info, sink,
                      &preview_failure) ||
      preview_failure.kind == platform::IoError::Kind::kAbsent) {
    return true;
  }
  failure = std::move(preview_failure);
  return false;
}

// The line that declares the page's character set, so that browsers read the page as
// written instead of guessing from its text.
inline void WriteCharsetDeclaration(PageWriter& page, const CodePage& code_page) {
  page.line() += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
  page.line() += code_page.iana_name();
  page.line() += "\">";
  page.EndLine();
}

// Writes one entry through `write(failure)`, which answers false, with `failure` filled, when
// the entry could not be looked up or read. One that failed for want of open files or memory
// is taken back and written once more, while no other thread's step holds files (`retry`,
// where there are others); failing then too, it fails the run. `source_path` is the entry's,
// as `write` sets it.
template <typename Out, typename Write>
bool WriteOnceMore(Out& out, platform::IoError& failure, RetryAlone* retry,
                   const std::string& source_path, const Write& write) {
  const std::uint64_t start = out.offset();
  std::optional<RetryAlone::Step> step;
  if (retry != nullptr) step.emplace(*retry);
  if (write(failure)) return true;
  if (!IsTransient(failure)) return false;
  out.RewindTo(start);
  if (step) step->BecomeAlone();
  if (write(failure)) return true;
  if (IsTransient(failure)) throw RunFailure(false, source_path, failure.reason);
  return false;
}

// The entries on several threads: each makes the page text of a chunk of entries in turn,
// and the page's own thread writes the chunks in order. Only a window of chunks is made
// ahead of the one being written, so the memory stays the same however long the list.
// `EntryWriter` writes one entry of the found list, by its index, into a PageWriter or a
// ChunkText, and answers false when it could not be read:
// write(page_text, probe, index, source_path, out, failure). Entries that could not be read
// are told to `gaps` in list order.
template <typename EntryWriter>
class ParallelEntries {
 public:
  ParallelEntries(const IndexingContext& context, const FoundList& found,
                  const std::string& text_folder, IndexGaps* gaps, const EntryWriter& write)
      : context_(context), found_(found), text_folder_(text_folder), gaps_(gaps), write_(write) {
    const std::size_t threads = context.threads;
    // Small lists are cut finer, so that all threads have work.
    chunk_entries_ = std::clamp<std::size_t>(found.size() / (threads * 4), 1, 256);
    chunks_ = (found.size() + chunk_entries_ - 1) / chunk_entries_;
    // Room for the most threads; only a window of them is used (see Grow).
    slots_.resize(2 * MostThreads(context) + 2);
    window_ = 2 * threads + 2;
  }
  ~ParallelEntries() {
    Stop();
    threads_.Join();
  }
  ParallelEntries(const ParallelEntries&) = delete;
  ParallelEntries& operator=(const ParallelEntries&) = delete;

  void Write(const PageText& page_text, platform::EntryProbe& probe, PageWriter& page,
             IndexProgress* progress) {
    threads_.Start(
        context_.threads, [this] { Work(); }, [this] { Stop(); });
    std::string source_path;
    for (std::size_t index = 0; index < chunks_ && page.ok(); ++index) {
      Slot& slot = slots_[index % slots_.size()];
      {
        // A chunk held up by a slow read still lets the caller show how far the page is.
        std::unique_lock lock(mutex_);
        while (!chunk_ready_.wait_for(lock, kProgressInterval,
                                      [&] { return stopping_ || slot.chunk == index; })) {
          if (progress == nullptr) continue;
          lock.unlock();
          progress->EntryWritten(std::min(index * chunk_entries_, found_.size()), found_.size());
          lock.lock();
        }
        if (slot.chunk != index) break;
      }
      std::size_t written = 0;
      for (const auto& [offset, entry] : slot.left_over) {
        page.Append(std::string_view(slot.text).substr(written, offset - written));
        written = offset;
        platform::IoError failure;
        if (!WriteEntry(page_text, probe, entry, source_path, page, failure)) {
          slot.gaps.push_back({entry, std::move(failure.reason)});
        }
      }
      page.Append(std::string_view(slot.text).substr(written));
      if (gaps_ != nullptr && !slot.gaps.empty()) {
        std::sort(slot.gaps.begin(), slot.gaps.end(),
                  [](const EntryGap& a, const EntryGap& b) { return a.entry < b.entry; });
        for (const EntryGap& gap : slot.gaps) {
          source_path.assign(text_folder_).append(found_[gap.entry]);
          gaps_->FileNotRead(source_path, gap.reason);
        }
      }
      {
        const std::lock_guard lock(mutex_);
        slot.chunk = kNoChunk;
        // A slot keeps its usual size from chunk to chunk, not an unusual one.
        if (slot.text.capacity() > 4 * kUsualChunkBytes) std::string().swap(slot.text);
        ++chunks_written_;
      }
      room_.notify_one();  // one chunk more may be made
      if (progress != nullptr) {
        progress->EntryWritten(std::min((index + 1) * chunk_entries_, found_.size()),
                               found_.size());
      }
    }
    Stop();
    threads_.Join();
    threads_.Rethrow();
  }

 private:
  static constexpr std::size_t kNoChunk = SIZE_MAX;
  static constexpr auto kProgressInterval = kLongestReportGap;
  static constexpr std::size_t kUsualChunkBytes = 256 * 1024;
  // An entry that could not be read, to be named in order.
  struct EntryGap {
    std::size_t entry;
    std::string reason;
  };
  struct Slot {
    std::size_t chunk = kNoChunk;  // the chunk it holds, once made
    std::string text;
    // Entries left to the page's thread: where in `text` they go, and which.
    std::vector<std::pair<std::size_t, std::size_t>> left_over;
    std::vector<EntryGap> gaps;
  };

  template <typename Out>
  bool WriteEntry(const PageText& page_text, platform::EntryProbe& probe, std::size_t entry,
                  std::string& source_path, Out& out, platform::IoError& failure) {
    return WriteOnceMore(out, failure, &retry_, source_path, [&](platform::IoError& attempt) {
      return write_(page_text, probe, entry, source_path, out, attempt);
    });
  }

  void Work() {
    // A code page converter keeps state, so each thread has its own.
    const CodePage code_page = context_.code_page.Clone();
    const PageText page_text(context_.variant, code_page, context_.path_rules);
    const std::unique_ptr<platform::EntryProbe> probe = context_.file_system.StartProbe();
    std::string source_path;
    DiskWaits disk_waits;
    for (;;) {
      std::size_t index;
      {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] {
          return stopping_ || next_chunk_ == chunks_ || next_chunk_ < chunks_written_ + window_;
        });
        if (stopping_ || next_chunk_ == chunks_) return;
        index = next_chunk_++;
      }
      // Its slot's chunk before it has been written.
      Slot& slot = slots_[index % slots_.size()];
      slot.text.clear();
      slot.left_over.clear();
      slot.gaps.clear();
      ChunkText chunk(slot.text);
      const std::size_t end = std::min(found_.size(), (index + 1) * chunk_entries_);
      for (std::size_t entry = index * chunk_entries_; entry < end; ++entry) {
        // A stopped run does not wait for the rest of a chunk.
        if (stop_.load(std::memory_order_relaxed)) return;
        const std::size_t start = slot.text.size();
        platform::IoError failure;
        const auto started = DiskWaits::Clock::now();
        const bool read = WriteEntry(page_text, *probe, entry, source_path, chunk, failure);
        if (disk_waits.Slow(started)) Grow();
        if (chunk.stopped()) {
          chunk.RewindTo(start);
          chunk.Restart();
          slot.left_over.emplace_back(start, entry);
        } else if (!read) {
          slot.gaps.push_back({entry, std::move(failure.reason)});
        }
      }
      {
        const std::lock_guard lock(mutex_);
        slot.chunk = index;
      }
      chunk_ready_.notify_one();  // only the page's thread waits for it
    }
  }

  // More threads while the disk keeps them waiting, each with chunks of its own to make.
  void Grow() {
    threads_.GrowTo(MostThreads(context_));
    {
      const std::lock_guard lock(mutex_);
      window_ = std::min<std::size_t>(slots_.size(), 2 * threads_.count() + 2);
    }
    room_.notify_all();
  }

  void Stop() {
    stop_.store(true);
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    room_.notify_all();
    chunk_ready_.notify_all();
  }

  const IndexingContext& context_;
  const FoundList& found_;
  const std::string& text_folder_;
  IndexGaps* gaps_;
  const EntryWriter& write_;
  std::size_t chunk_entries_;
  std::size_t chunks_;
  std::vector<Slot> slots_;

  std::mutex mutex_;
  std::size_t window_;                   // chunks made ahead of the one being written, at most
  std::condition_variable room_;         // for the threads: a slot is free
  std::condition_variable chunk_ready_;  // for the page's thread
  std::size_t next_chunk_ = 0;
  std::size_t chunks_written_ = 0;
  bool stopping_ = false;
  std::atomic<bool> stop_{false};
  RetryAlone retry_;
  WorkerThreads threads_;
};

// The entries of `found` one after another on the caller's thread, with the same rules.
template <typename EntryWriter>
void WriteEntriesInTurn(const FoundList& found, const std::string& text_folder, IndexGaps* gaps,
                        const EntryWriter& write, const PageText& page_text,
                        platform::EntryProbe& probe, PageWriter& page, IndexProgress* progress) {
  std::string source_path;
  for (std::size_t index = 0; index < found.size() && page.ok(); ++index) {
    platform::IoError failure;
    const bool read =
        WriteOnceMore(page, failure, nullptr, source_path, [&](platform::IoError& attempt) {
          return write(page_text, probe, index, source_path, page, attempt);
        });
    if (!read && gaps != nullptr) {
      source_path.assign(text_folder).append(found[index]);
      gaps->FileNotRead(source_path, failure.reason);
    }
    if (progress != nullptr) progress->EntryWritten(index + 1, found.size());
  }
}

// The entries of `found` into the page, on the context's threads as the open files allow.
template <typename EntryWriter>
void WriteEntries(const IndexingContext& context, const FoundList& found,
                  const std::string& text_folder, IndexGaps* gaps, const EntryWriter& write,
                  const PageText& page_text, platform::EntryProbe& probe, PageWriter& page,
                  IndexProgress* progress) {
  // Each thread's probe holds its folder and a file it reads, as does the page's own.
  const IndexingContext within = WithinOpenFiles(context, 2, 2);
  if (found.size() > 1 && within.threads > 1) {
    ParallelEntries(within, found, text_folder, gaps, write)
        .Write(page_text, probe, page, progress);
  } else {
    WriteEntriesInTurn(found, text_folder, gaps, write, page_text, probe, page, progress);
  }
}

// Writes a page form into `output_folder`/mstext.htm: the form's opening lines
// (Form::kOpening), the line that declares the character set, its head
// (form.WriteHead(run, page_text, page)), every entry of `found` looked up and written by
// form.WriteEntry(run, page_text, probe, entry, out, failure), on the context's threads, and
// its tail (form.WriteTail(page)). WriteEntry answers false, with `failure` filled, when the
// entry's preview could not be read for another reason than its absence; such an entry, and
// one that could not be looked up, is told to `gaps`. The new page takes the place of the
// old one only once it is whole; false when any file operation failed (`error` tells why).
template <typename Form>
bool WritePageForm(const IndexingContext& context, const FoundList& found,
                   const std::string& text_folder, const std::string& output_folder,
                   platform::IoError* error, IndexProgress* progress, IndexGaps* gaps, Form& form) {
  const std::string index_path =
      WithTrailingSeparator(context.path_rules, output_folder) + std::string(kIndexFileName);
  std::unique_ptr<platform::ReplacementFile> file =
      context.file_system.StartReplacement(index_path, error);
  if (!file) return false;
  const LinkBase link_base = LinkBaseFor(context, text_folder, output_folder);
  const PageText page_text(context.variant, context.code_page, context.path_rules);
  PageWriter page(*file, error);
  const std::unique_ptr<platform::EntryProbe> probe = context.file_system.StartProbe();
  const PageRun run{context, found, link_base};

  for (std::string_view line : Form::kOpening) page.WriteLine(line);
  WriteCharsetDeclaration(page, context.code_page);
  form.WriteHead(run, page_text, page);
  const auto write = [&](const PageText& thread_text, platform::EntryProbe& thread_probe,
                         std::size_t index, std::string& source_path, auto& out,
                         platform::IoError& failure) {
    const std::string_view path = found[index];
    source_path.assign(text_folder).append(path);
    failure = {};
    const std::optional<platform::EntryInfo> info = thread_probe.Stat(source_path, &failure);
    const bool looked_up = info || failure.kind == platform::IoError::Kind::kAbsent;
    // Written all the same when it could not be looked up: it shows as if it were not there.
    // Entries are written on several threads at once, each given the form to read only.
    const bool previewed = std::as_const(form).WriteEntry(
        run, thread_text, thread_probe, PageEntry{index, path, source_path, info}, out, failure);
    return looked_up && previewed;
  };
  WriteEntries(context, found, text_folder, gaps, write, page_text, *probe, page, progress);
  form.WriteTail(page);
  return page.Finish();
}

}  // namespace brenfold::page_writing
