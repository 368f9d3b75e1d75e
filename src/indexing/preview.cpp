// The text preview under each .TXT entry.
#include "indexing/preview.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "indexing/file_encoding.h"
#include "indexing/page_text.h"

namespace brenfold {

namespace {

constexpr int kPreviewLines = 4;
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndOfText = '\x1A';  // ^Z ends the text of the whole file

// Reads a file in blocks, one byte at a time for the line rules, and no further than the
// preview needs. Text that is decoded is read as the UTF-8 that each block makes.
class ByteReader {
 public:
  ByteReader(platform::ReadableFile& file, platform::IoError* error) : file_(file), error_(error) {}

  // Chooses how the text is read, from its first block; before anything else is read.
  // `charset`, when given, receives the chosen one's name (FileEncoding::charset).
  FileEncoding::Text Start(const PageText& page_text, platform::CharsetDetector detect,
                           std::string* charset) {
    if (!Fill()) return FileEncoding::Text::kCodePage;
    // A regular file gives less than a whole block only at its end.
    const bool whole_file = available_.size() < buffer_.size();
    // The preview shows no more than its lines: bytes after the last LF it may take need
    // not be UTF-8 (nor be checked, which UTF-8 text would pay for).
    std::size_t shown = 0;
    for (int line = 0; line < kPreviewLines && shown < available_.size(); ++line) {
      const void* lf = std::memchr(available_.data() + shown, kLf, available_.size() - shown);
      shown =
          lf != nullptr ? static_cast<const char*>(lf) - available_.data() + 1 : available_.size();
    }
    FileEncoding encoding =
        ChooseFileEncoding(available_, shown, whole_file, page_text.code_page(), detect);
    if (charset != nullptr) *charset = encoding.charset;
    available_.remove_prefix(encoding.mark_length);
    decoder_ = std::move(encoding.decoder);
    if (decoder_) Decode(available_, false);
    return encoding.text;
  }

  // The next byte without taking it; nothing at the end of the file. A read error ends the
  // preview as a whole, so it is kept in `failed`.
  std::optional<char> Peek() {
    if (available_.empty() && !Fill()) return std::nullopt;
    return available_.front();
  }
  void Take() { available_.remove_prefix(1); }
  // The bytes read but not yet taken, after reading more if there are none; empty at the
  // end of the file.
  std::string_view Buffered() {
    if (available_.empty() && !Fill()) return {};
    return available_;
  }
  void Take(std::size_t count) { available_.remove_prefix(count); }
  bool failed() const { return failed_; }

 private:
  bool Fill() {
    while (available_.empty()) {
      if (failed_ || at_end_) return false;
      const std::optional<std::size_t> count = file_.Read(buffer_.data(), buffer_.size(), error_);
      if (!count) failed_ = true;
      if (!count || *count == 0) {
        at_end_ = true;
        // What a decoder still holds: half a character at the end becomes U+FFFD.
        if (decoder_ && !failed_) Decode({}, true);
        continue;
      }
      available_ = std::string_view(buffer_.data(), *count);
      if (decoder_) Decode(available_, false);
    }
    return true;
  }
  void Decode(std::string_view bytes, bool last) {
    decoded_.clear();
    decoder_->Decode(bytes, last, decoded_);
    available_ = decoded_;
  }

  platform::ReadableFile& file_;
  platform::IoError* error_;
  std::array<char, 16 * 1024> buffer_;
  std::string_view available_;  // of buffer_, or of decoded_ when decoding
  std::unique_ptr<platform::TextDecoder> decoder_;
  std::string decoded_;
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
  LineOut(const PageText& page_text, FileEncoding::Text text, PageOutput& out)
      : page_text_(page_text), utf8_(text == FileEncoding::Text::kUtf8), out_(out) {}

  void Append(std::string_view bytes) {
    if (carry_.empty()) {
      carry_.assign(bytes.substr(AppendPart(bytes)));
    } else {
      carry_.append(bytes);
      carry_.erase(0, AppendPart(carry_));
    }
    out_.Spill();
  }
  void End() {
    if (utf8_) {
      page_text_.AppendUtf8FileText(out_.text(), carry_);
    } else {
      page_text_.AppendFileText(out_.text(), carry_);
    }
    carry_.clear();
    out_.text() += "<br>";
    out_.Spill();
  }
  bool stopped() const { return out_.Stopped(); }

 private:
  std::size_t AppendPart(std::string_view bytes) {
    return utf8_ ? page_text_.AppendUtf8FileTextPart(out_.text(), bytes)
                 : page_text_.AppendFileTextPart(out_.text(), bytes);
  }

  const PageText& page_text_;
  bool utf8_;
  PageOutput& out_;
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

bool AppendPreview(const IndexingContext& context, const PageText& page_text,
                   platform::ReadableFile& file, PageOutput& out, platform::IoError* error,
                   std::string* charset) {
  const std::uint64_t start = out.offset();
  ByteReader reader(file, error);
  // brenfold-legacy takes the bytes as they are.
  const FileEncoding::Text text = context.variant.convert_text
                                      ? reader.Start(page_text, context.detect_charset, charset)
                                      : FileEncoding::Text::kCodePage;
  const LineEnd line_end = context.variant.preview_line_end;
  LineOut line(page_text, text, out);
  for (int taken = 0; taken < kPreviewLines; ++taken) {
    const std::optional<char> next = reader.Peek();
    if (!next || *next == kCr || *next == kEndOfText) break;
    ReadLine(reader, line_end, line);
    if (line.stopped()) return true;
    line.End();
  }
  if (!reader.failed()) return true;
  out.TakeBackTo(start);  // nothing of a file that could not be read
  return false;
}

std::string GetPreviewText(const IndexingContext& context, const std::string& path) {
  const std::unique_ptr<platform::EntryProbe> probe = context.file_system.StartProbe();
  const PageText page_text(context.variant, context.code_page, context.path_rules);
  std::string text;
  HeldText preview(text);
  std::optional<platform::EntryInfo> info;
  const std::unique_ptr<platform::ReadableFile> file = probe->OpenEntry(path, info);
  if (file) AppendPreview(context, page_text, *file, preview);
  return text;
}

}  // namespace brenfold
