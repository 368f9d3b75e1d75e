#include "indexing/file_encoding.h"

#include <cstdint>
#include <cstring>

namespace brenfold {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

class Utf16Decoder final : public platform::TextDecoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

  void Decode(std::string_view bytes, bool last, std::string& out) override {
    for (char c : bytes) {
      if (!have_byte_) {
        byte_ = static_cast<unsigned char>(c);
        have_byte_ = true;
        continue;
      }
      have_byte_ = false;
      const auto second = static_cast<unsigned char>(c);
      Unit(big_endian_ ? (byte_ << 8 | second) : (second << 8 | byte_), out);
    }
    if (!last) return;
    if (high_ != 0 || have_byte_) AppendUtf8(out, kReplacement);  // half a character
    high_ = 0;
    have_byte_ = false;
  }

 private:
  void Unit(char32_t unit, std::string& out) {
    if (high_ != 0) {
      const char32_t high = high_;
      high_ = 0;
      if (unit >= 0xDC00 && unit < 0xE000) {
        AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        return;
      }
      AppendUtf8(out, kReplacement);
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
      high_ = unit;
    } else {
      AppendUtf8(out, unit >= 0xDC00 && unit < 0xE000 ? kReplacement : unit);
    }
  }

  bool big_endian_;
  bool have_byte_ = false;
  unsigned byte_ = 0;
  char32_t high_ = 0;  // the first of a surrogate pair
};

}  // namespace

bool IsUtf8Start(std::string_view bytes, bool whole) {
  // Every preview of ASCII or UTF-8 text pays for this scan: ASCII eight bytes at a time,
  // and each other character checked in place.
  const auto* const text = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t pos = 0;
  while (pos < size) {
    for (std::uint64_t word; pos + 8 <= size; pos += 8) {
      std::memcpy(&word, text + pos, 8);
      if ((word & 0x8080808080808080u) != 0) break;
    }
    while (pos < size && text[pos] < 0x80) ++pos;
    if (pos == size) break;
    // The shortest form only: no overlong forms, no surrogates, nothing above U+10FFFF.
    const unsigned char lead = text[pos];
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
      // A character that the block's end cuts off: the rest may follow in the next block.
      if (pos + i == size) return !whole;
      const unsigned char byte = text[pos + i];
      if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return false;
    }
    pos += length;
  }
  return true;
}

std::unique_ptr<platform::TextDecoder> MakeUtf16Decoder(bool big_endian) {
  return std::make_unique<Utf16Decoder>(big_endian);
}

FileEncoding ChooseFileEncoding(std::string_view first_block, std::size_t shown_length,
                                bool whole_file, const CodePage& page,
                                platform::CharsetDetector detect) {
  FileEncoding encoding;
  const auto starts = [&first_block](std::string_view mark) {
    return first_block.substr(0, mark.size()) == mark;
  };
  if (starts("\xEF\xBB\xBF")) {
    encoding.mark_length = 3;
    encoding.charset = "UTF-8";
  } else if ((starts("\xFF\xFE") && !starts(std::string_view("\xFF\xFE\0\0", 4))) ||
             starts("\xFE\xFF")) {
    // FF FE 00 00 is UTF-32LE's mark, which the detector knows; as UTF-16LE it would put
    // a NUL between every two characters.
    const bool big_endian = first_block[0] == '\xFE';
    encoding.mark_length = 2;
    encoding.charset = big_endian ? "UTF-16BE" : "UTF-16LE";
    encoding.decoder = MakeUtf16Decoder(big_endian);
  } else if (IsUtf8Start(first_block.substr(0, shown_length),
                         whole_file || shown_length < first_block.size())) {
    encoding.charset = "UTF-8";
  } else {
    const std::string detected = detect(first_block);
    const std::string name = FoldedCharsetName(detected);
    if (name.empty() || name == "ascii" || name == "usascii" ||
        name == FoldedCharsetName(page.charset()) || name == FoldedCharsetName(page.iana_name())) {
      return encoding;  // no answer, or the page's own code page
    }
    if (name == "utf8") {
      encoding.charset = "UTF-8";
    } else {
      encoding.decoder = platform::OpenTextDecoder(detected);
      if (!encoding.decoder) return encoding;  // a character set the platform cannot read
      encoding.charset = detected;
    }
  }
  // The page's code page reads UTF-8 as it is.
  if (encoding.decoder || !page.is_utf8()) encoding.text = FileEncoding::Text::kUtf8;
  return encoding;
}

}  // namespace brenfold
