#include "indexing/index_page.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

#include "indexing/page_text.h"
#include "indexing/preview.h"
#include "indexing/text_rules.h"
#include "indexing/worker_threads.h"

namespace brenfold {

namespace {

constexpr std::array<std::string_view, 2> kPageOpening = {"<html>", "<head>"};

// The head after the line that declares the character set.
constexpr std::array<std::string_view, 20> kHeadLines = {
    "<title>TEXT File index</title>",
    "<style type=\"text/css\">",
    "<!--",
    "h1 {",
    "  background-color: #80b0ff;",
    "  text-align: left;",
    "  font-weight: bold;",
    "  border-bottom: 3px dotted #404080;",
    "  padding: 4px 4px 1px 4px;",
    "}",
    ".prev {",
    "  background-color: #E5EBFF;",
    "  padding: 4px 4px 4px 4px;",
    "}",
    "-->",
    "</style>",
    "</head>",
    "<body>",
    "<h1>TEXT File Index.</h1>",
    "<ul type=\"square\">",
};

constexpr std::array<std::string_view, 3> kTailLines = {"</ul>", "</body>", "</html>"};

// Collects lines and hands them to the file in large blocks; after the first failure,
// which fills `error` when given, it writes nothing more.
class PageWriter {
 public:
  PageWriter(platform::ReplacementFile& file, platform::IoError* error)
      : file_(file), error_(error) {}

  std::string& line() { return line_; }
  void EndLine() {
    line_ += "\r\n";
    Spill();
  }
  void WriteLine(std::string_view text) {
    line_ += text;
    EndLine();
  }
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

// A preview on its way into the page.
class PagePreview final : public PreviewSink {
 public:
  explicit PagePreview(PageWriter& page) : page_(page), start_(page.offset()) {}
  std::string& text() override { return page_.line(); }
  void Spill() override { page_.Spill(); }
  void Discard() override { page_.RewindTo(start_); }

 private:
  PageWriter& page_;
  std::uint64_t start_;
};

// The page text of a run of entries, made on a worker thread while the page is written.
// It holds a limited amount: an entry that would take it past the limit (the preview of a
// file with a huge line) stops and is left to the thread that writes the page, which hands
// a line of any length on a block at a time.
class ChunkText {
 public:
  explicit ChunkText(std::string& text) : text_(text) {}

  std::string& line() { return text_; }
  void EndLine() {
    text_ += "\r\n";
    Spill();
  }
  void WriteLine(std::string_view text) {
    text_ += text;
    EndLine();
  }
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

class ChunkPreview final : public PreviewSink {
 public:
  explicit ChunkPreview(ChunkText& chunk) : chunk_(chunk), start_(chunk.offset()) {}
  std::string& text() override { return chunk_.line(); }
  void Spill() override { chunk_.Spill(); }
  void Discard() override { chunk_.RewindTo(start_); }
  bool Stopped() const override { return chunk_.stopped(); }

 private:
  ChunkText& chunk_;
  std::uint64_t start_;
};

template <typename Out>
struct PreviewFor;
template <>
struct PreviewFor<PageWriter> {
  using Type = PagePreview;
};
template <>
struct PreviewFor<ChunkText> {
  using Type = ChunkPreview;
};

std::int32_t PrintedSize(const std::optional<platform::EntryInfo>& info) {
  if (!info || info->kind == platform::EntryKind::kFolder) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(info->size));
}

// The lines of one entry: its link and size, and for a .TXT entry the preview block.
template <typename Out>
void WriteEntry(const IndexingContext& context, const PageText& page_text,
                platform::EntryProbe& probe, const std::string& text_folder, std::string_view entry,
                std::string& source_path, Out& out) {
  source_path.assign(text_folder).append(entry);
  const std::optional<platform::EntryInfo> info = probe.Stat(source_path);
  out.WriteLine("<li>");
  std::string& line = out.line();
  line += "<a href=\".";
  page_text.AppendAddress(line, entry);
  line += "\"> ";
  page_text.AppendName(line, ShownNameOf(context.path_rules, entry));
  line += " </a> -- size = ";
  line += std::to_string(PrintedSize(info));
  line += "Byte";
  out.EndLine();
  if (HasTextExtension(context.path_rules, entry)) {
    out.WriteLine("<p class=\"prev\">");
    typename PreviewFor<Out>::Type preview(out);
    AppendPreviewOf(context, page_text, probe, source_path, info, preview);
    out.EndLine();
    out.WriteLine("</p>");
  }
  out.WriteLine("</li>");
}

// The entries on several threads: each makes the page text of a chunk of entries in turn,
// and the page's own thread writes the chunks in order. Only a window of chunks is made
// ahead of the one being written, so the memory stays the same however long the list.
class ParallelEntries {
 public:
  ParallelEntries(const IndexingContext& context, const FoundList& found,
                  const std::string& text_folder)
      : context_(context), found_(found), text_folder_(text_folder) {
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
        WriteEntry(context_, page_text, probe, text_folder_, found_[entry], source_path, page);
      }
      page.Append(std::string_view(slot.text).substr(written));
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
  static constexpr auto kProgressInterval = std::chrono::milliseconds(100);
  static constexpr std::size_t kUsualChunkBytes = 256 * 1024;
  struct Slot {
    std::size_t chunk = kNoChunk;  // the chunk it holds, once made
    std::string text;
    // Entries left to the page's thread: where in `text` they go, and which.
    std::vector<std::pair<std::size_t, std::size_t>> left_over;
  };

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
      ChunkText chunk(slot.text);
      const std::size_t end = std::min(found_.size(), (index + 1) * chunk_entries_);
      for (std::size_t entry = index * chunk_entries_; entry < end; ++entry) {
        const std::size_t start = slot.text.size();
        const auto started = DiskWaits::Clock::now();
        WriteEntry(context_, page_text, *probe, text_folder_, found_[entry], source_path, chunk);
        if (disk_waits.Slow(started)) Grow();
        if (chunk.stopped()) {
          chunk.RewindTo(start);
          chunk.Restart();
          slot.left_over.emplace_back(start, entry);
        }
      }
      {
        const std::lock_guard lock(mutex_);
        slot.chunk = index;
      }
      chunk_ready_.notify_one();  // only the page's thread waits for it
    }
  }

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    room_.notify_all();
    chunk_ready_.notify_all();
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

  const IndexingContext& context_;
  const FoundList& found_;
  const std::string& text_folder_;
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
  WorkerThreads threads_;
};

}  // namespace

std::int32_t GetFileSizeOf(platform::FileSystem& file_system, const std::string& path) {
  return PrintedSize(file_system.StartProbe()->Stat(path));
}

bool MakeIndexFile(const IndexingContext& context, const FoundList& found,
                   const std::string& text_folder, const std::string& output_folder,
                   platform::IoError* error, IndexProgress* progress) {
  const std::string index_path =
      WithTrailingSeparator(context.path_rules, output_folder) + std::string(kIndexFileName);
  std::unique_ptr<platform::ReplacementFile> file =
      context.file_system.StartReplacement(index_path, error);
  if (!file) return false;

  const PageText page_text(context.variant, context.code_page, context.path_rules);
  PageWriter page(*file, error);
  const std::unique_ptr<platform::EntryProbe> probe = context.file_system.StartProbe();
  for (std::string_view line : kPageOpening) page.WriteLine(line);
  // Declared, so that browsers read the page as written instead of guessing from its text.
  page.line() += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
  page.line() += context.code_page.iana_name();
  page.line() += "\">";
  page.EndLine();
  for (std::string_view line : kHeadLines) page.WriteLine(line);
  if (context.threads > 1 && found.size() > 1) {
    ParallelEntries(context, found, text_folder).Write(page_text, *probe, page, progress);
  } else {
    std::string source_path;
    std::size_t written = 0;
    for (std::string_view entry : found) {
      if (!page.ok()) break;
      WriteEntry(context, page_text, *probe, text_folder, entry, source_path, page);
      if (progress != nullptr) progress->EntryWritten(written + 1, found.size());
      ++written;
    }
  }
  for (std::string_view line : kTailLines) page.WriteLine(line);
  return page.Finish();
}

bool MakeIndexFile(const IndexingContext& context, const std::vector<std::string>& found,
                   const std::string& text_folder, const std::string& output_folder,
                   platform::IoError* error, IndexProgress* progress) {
  FoundList list;
  for (const std::string& entry : found) list.push_back(entry);
  return MakeIndexFile(context, list, text_folder, output_folder, error, progress);
}

}  // namespace brenfold
