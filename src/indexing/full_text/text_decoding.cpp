#include "indexing/full_text/text_decoding.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "indexing/file_encoding.h"
#include "platform/code_page.h"

namespace brenfold::full_text {

namespace {

// UTF-8 that may hold bad bytes: each becomes U+FFFD; a character split between pieces
// waits for its end.
class Utf8Checker final : public platform::TextDecoder {
 public:
  void Decode(std::string_view bytes, bool last, std::string& out) override {
    if (carry_.empty()) {
      carry_.assign(bytes.substr(Check(bytes, last, out)));
      return;
    }
    // A character split at the previous piece's end (at most three bytes wait).
    std::string text = std::move(carry_);
    text.append(bytes);
    carry_.assign(std::string_view(text).substr(Check(text, last, out)));
  }

 private:
  // Appends the checked text; returns how much was used (all unless `last` is false and a
  // character is cut off at the end).
  static std::size_t Check(std::string_view text, bool last, std::string& out) {
    std::size_t pos = 0;
    std::size_t run = 0;  // start of the valid run not yet appended
    while (pos < text.size()) {
      // ASCII eight bytes at a time.
      for (std::uint64_t word; pos + 8 <= text.size(); pos += 8) {
        std::memcpy(&word, text.data() + pos, 8);
        if ((word & 0x8080808080808080u) != 0) break;
      }
      if (pos == text.size()) break;
      const auto lead = static_cast<unsigned char>(text[pos]);
      if (lead < 0x80) {
        ++pos;
        continue;
      }
      if (!last && pos + 4 > text.size() && CutOff(text.substr(pos))) break;
      const CodePage::Char c = NextUtf8(text, pos);
      if (c.code_point < 0) {
        out.append(text.substr(run, pos - run));
        out += "\xEF\xBF\xBD";
        run = pos + c.length;
      }
      pos += c.length;
    }
    out.append(text.substr(run, pos - run));
    return pos;
  }

  // The bytes begin a character that more bytes could complete.
  static bool CutOff(std::string_view tail) {
    const auto lead = static_cast<unsigned char>(tail[0]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                                                              : 0;
    if (length <= tail.size()) return false;
    for (std::size_t i = 1; i < tail.size(); ++i) {
      if ((static_cast<unsigned char>(tail[i]) & 0xC0) != 0x80) return false;
    }
    return true;
  }

  std::string carry_;
};

}  // namespace

std::unique_ptr<platform::TextDecoder> OpenUtf8Decoder(std::string_view charset) {
  const std::string name = FoldedCharsetName(charset);
  if (name == "utf8") return std::make_unique<Utf8Checker>();
  if (name == "utf16le") return MakeUtf16Decoder(false);
  if (name == "utf16be") return MakeUtf16Decoder(true);
  if (name.empty()) return nullptr;
  return platform::OpenTextDecoder(std::string(charset));
}

}  // namespace brenfold::full_text
