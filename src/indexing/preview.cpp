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
  explicit ByteReader(platform::ReadableFile& file) : file_(file) {}

  // The next byte without taking it; nothing at the end of the file. A read error ends the
  // preview as a whole, so it is kept in `failed`.
  std::optional<char> Peek() {
    if (pos_ == end_ && !Fill()) return std::nullopt;
    return buffer_[pos_];
  }
  void Take() { ++pos_; }
  bool failed() const { return failed_; }

 private:
  bool Fill() {
    if (failed_ || at_end_) return false;
    const std::ptrdiff_t count = file_.Read(buffer_.data(), buffer_.size());
    if (count < 0) failed_ = true;
    if (count <= 0) {
      at_end_ = true;
      return false;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(count);
    return true;
  }

  platform::ReadableFile& file_;
  std::array<char, 16 * 1024> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
};

// One line by the build's rules; its line end is taken, a ^Z is not.
std::string ReadLine(ByteReader& reader, LineEnd line_end) {
  std::string line;
  while (std::optional<char> byte = reader.Peek()) {
    if (*byte == kEndOfText) break;
    reader.Take();
    if (line_end == LineEnd::kLf) {
      if (*byte == kLf) break;
      if (*byte != kCr) line += *byte;  // a CR never shows
    } else {
      if (*byte == kCr) {
        if (reader.Peek() == kLf) reader.Take();
        break;
      }
      line += *byte;
    }
  }
  return line;
}

}  // namespace

std::string ReadPreview(const IndexingContext& context, platform::ReadableFile& file) {
  const PageText page_text(context.variant, context.code_page);
  ByteReader reader(file);
  std::string preview;
  for (int taken = 0; taken < kPreviewLines; ++taken) {
    const std::optional<char> next = reader.Peek();
    if (!next || *next == kCr || *next == kEndOfText) break;
    // A whole line is decoded at once, so a multi-byte character is never split.
    page_text.AppendFileText(preview, ReadLine(reader, context.variant.preview_line_end));
    preview += "<br>";
  }
  if (reader.failed()) return {};
  return preview;
}

}  // namespace brenfold
