// The text preview under each .TXT entry.
#include "indexing/preview.h"

#include <array>
#include <optional>

#include "indexing/page_text.h"

namespace brenfold {

namespace {

constexpr int kPreviewLines = 4;
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndOfText = '\x1A';  // ^Z ends the text of the whole file

// Reads a file in blocks, one byte at a time for the line rules, and no further than the
// preview needs.
class ByteReader {
 public:
  ByteReader(platform::ReadableFile& file, platform::IoError* error) : file_(file), error_(error) {}

  // The next byte without taking it; nothing at the end of the file. A read error ends the
  // preview as a whole, so it is kept in `failed`.
  std::optional<char> Peek() {
    if (pos_ == end_ && !Fill()) return std::nullopt;
    return buffer_[pos_];
  }
  void Take() { ++pos_; }
  // The bytes read but not yet taken, after reading more if there are none; empty at the
  // end of the file.
  std::string_view Buffered() {
    if (pos_ == end_ && !Fill()) return {};
    return std::string_view(buffer_.data() + pos_, end_ - pos_);
  }
  void Take(std::size_t count) { pos_ += count; }
  bool failed() const { return failed_; }

 private:
  bool Fill() {
    if (failed_ || at_end_) return false;
    const std::optional<std::size_t> count = file_.Read(buffer_.data(), buffer_.size(), error_);
    if (!count) failed_ = true;
    if (!count || *count == 0) {
      at_end_ = true;
      return false;
    }
    pos_ = 0;
    end_ = *count;
    return true;
  }

  platform::ReadableFile& file_;
  platform::IoError* error_;
  std::array<char, 16 * 1024> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
};

bool IsLineControl(char byte) {
  return byte == kCr || byte == kLf || byte == kEndOfText;
}

// Moves the text of one line into the page as it is read. A character may be split
// between two blocks, so the tail of a piece that might start one waits for the rest.
class LineOut {
 public:
  LineOut(const PageText& page_text, PreviewSink& sink) : page_text_(page_text), sink_(sink) {}

  void Append(std::string_view bytes) {
    if (carry_.empty()) {
      carry_.assign(bytes.substr(page_text_.AppendFileTextPart(sink_.text(), bytes)));
    } else {
      carry_.append(bytes);
      carry_.erase(0, page_text_.AppendFileTextPart(sink_.text(), carry_));
    }
    sink_.Spill();
  }
  void End() {
    page_text_.AppendFileText(sink_.text(), carry_);
    carry_.clear();
    sink_.text() += "<br>";
    sink_.Spill();
  }
  bool stopped() const { return sink_.Stopped(); }

 private:
  const PageText& page_text_;
  PreviewSink& sink_;
  std::string carry_;
};

// One line by the build's rules into `line`; its line end is taken, a ^Z is not.
// Ordinary bytes are taken a run at a time.
void ReadLine(ByteReader& reader, LineEnd line_end, LineOut& line) {
  for (;;) {
    const std::string_view buffered = reader.Buffered();
    if (buffered.empty()) return;
    std::size_t run = 0;
    while (run < buffered.size() && !IsLineControl(buffered[run])) ++run;
    if (run > 0) {
      line.Append(buffered.substr(0, run));
      if (line.stopped()) return;
    }
    reader.Take(run);
    if (run == buffered.size()) continue;
    const char byte = buffered[run];
    if (byte == kEndOfText) return;
    reader.Take();
    if (line_end == LineEnd::kLf) {
      if (byte == kLf) return;
      // A CR never shows.
    } else if (byte == kCr) {
      if (reader.Peek() == kLf) reader.Take();
      return;
    } else {
      line.Append("\n");           // a lone LF is text
      if (line.stopped()) return;  // a line of nothing but LFs grows too
    }
  }
}

}  // namespace

bool AppendPreview(const PageText& page_text, LineEnd line_end, platform::ReadableFile& file,
                   PreviewSink& sink, platform::IoError* error) {
  ByteReader reader(file, error);
  LineOut line(page_text, sink);
  for (int taken = 0; taken < kPreviewLines; ++taken) {
    const std::optional<char> next = reader.Peek();
    if (!next || *next == kCr || *next == kEndOfText) break;
    ReadLine(reader, line_end, line);
    if (line.stopped()) return true;
    line.End();
  }
  if (!reader.failed()) return true;
  sink.Discard();  // nothing of a file that could not be read
  return false;
}

bool AppendPreviewOf(const IndexingContext& context, const PageText& page_text,
                     platform::EntryProbe& probe, const std::string& path,
                     const std::optional<platform::EntryInfo>& info, PreviewSink& sink,
                     platform::IoError* error) {
  if (!info || info->kind != platform::EntryKind::kFile || sink.Stopped()) return true;
  std::unique_ptr<platform::ReadableFile> file = probe.OpenKnownRegularFile(path, error);
  if (!file) return false;
  return AppendPreview(page_text, context.variant.preview_line_end, *file, sink, error);
}

namespace {

// A preview gathered whole, for those who ask for it as a string.
class StringPreview final : public PreviewSink {
 public:
  std::string& text() override { return text_; }
  void Spill() override {}
  void Discard() override { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace

std::string GetPreviewText(const IndexingContext& context, const std::string& path) {
  const std::unique_ptr<platform::EntryProbe> probe = context.file_system.StartProbe();
  const PageText page_text(context.variant, context.code_page, context.path_rules);
  StringPreview preview;
  AppendPreviewOf(context, page_text, *probe, path, probe->Stat(path), preview);
  return std::move(preview.text());
}

}  // namespace brenfold
