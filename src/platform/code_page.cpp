/*
 * Decodes and encodes single characters of UTF-8 and of a narrow code page, and converts whole
 * strings by looping over them. A null converter_ marks a code page as UTF-8, and Next and Append
 * then use the UTF-8 functions. A decoder reports bad input as code point -1 with length 1, so the
 * loops move on past it and put a replacement in its place.
 */
#include "platform/code_page.h"

#include "platform/code_page_converter.h"
#include "platform/system_locale.h"

namespace brenfold {

CodePage CodePage::FromLocale() {
  return CodePage(platform::ReadSystemLocale().code_page);
}

CodePage::CodePage(std::string_view charset) : charset_(charset) {
  if (platform::NamesUtf8(charset_)) {
    charset_ = iana_name_ = "UTF-8";
    return;
  }
  converter_ = platform::OpenCodePage(charset_);
  // The name changes with the fallback, so that charset() and Clone() agree with the missing
  // converter.
  if (!converter_) {
    charset_ = iana_name_ = "UTF-8";
    return;
  }
  iana_name_ = converter_->IanaName();
}

std::string FoldedCharsetName(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    // Folds A to Z by hand, since tolower would depend on the locale the program has set.
    folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return folded;
}

// Defined here rather than in the header, where CodePageConverter is only declared and unique_ptr
// could not delete it.
CodePage::~CodePage() = default;
CodePage::CodePage(CodePage&&) noexcept = default;
CodePage& CodePage::operator=(CodePage&&) noexcept = default;

CodePage::Char NextUtf8(std::string_view text, std::size_t pos) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // The caller keeps pos below text.size(); there is no check for it here.
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1};
  // The shortest form only: no overlong forms, no surrogates, nothing above U+10FFFF. A bad
  // sequence is taken one byte at a time, so that each bad byte is kept apart.
  std::size_t length = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // The lead byte gives the top bits and each later byte six more: E3 81 82 starts with 3, then
    // becomes 0xC1, then U+3042.
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    // Continuation bytes 80 to BF, and C0, C1 and F5 to FF, start no character.
    return {-1, 1};
  }
  if (pos + length > text.size()) return {-1, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return {-1, 1};
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  // The lead byte alone cannot rule these out: E0 9F BF gives 0x7FF, below the minimum 0x800, ED
  // A0 80 gives the surrogate D800, and F4 90 80 80 gives 0x110000.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return {-1, 1};
  return {static_cast<int>(c), length};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    if (c >= 0xD800 && c < 0xE000) return;  // a surrogate is no character
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

CodePage::Char CodePage::Next(std::string_view text, std::size_t pos) const {
  const auto byte = static_cast<unsigned char>(text[pos]);
  // ASCII bytes stand for themselves in whatever code page, without asking the converter. As in
  // NextUtf8, pos must lie inside the text.
  if (byte < 0x80) return {byte, 1};
  if (!converter_) return NextUtf8(text, pos);
  std::size_t length = 1;
  const int c = converter_->Decode(text, pos, &length);
  // The length Decode may have set is dropped, so that only one byte is skipped and the following
  // one gets its own chance to start a character.
  if (c < 0) return {-1, 1};
  return {c, length};
}

bool CodePage::Append(std::string& out, char32_t code_point) const {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
    return true;
  }
  if (!converter_) {
    AppendUtf8(out, code_point);
    return true;
  }
  // No page but a UTF-8 one holds the C1 controls U+0080..U+009F: browsers read the bytes
  // 0x80..0x9F of an ISO-8859-1 page as windows-1252 letters, and find most of them
  // invalid in EUC-JP, which can make them guess another encoding for the whole page.
  if (code_point < 0xA0) return false;
  return converter_->Encode(code_point, out);
}

bool CodePage::IsLeadByte(unsigned char byte) const {
  return converter_ && converter_->IsLeadByte(byte);
}
std::string CodePageToUtf8(const CodePage& code_page, std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const CodePage::Char c = code_page.Next(bytes, pos);
    AppendUtf8(out, c.code_point < 0 ? U'\uFFFD' : static_cast<char32_t>(c.code_point));
    pos += c.length;
  }
  return out;
}

std::string Utf8ToCodePage(const CodePage& code_page, std::string_view utf8) {
  // For a UTF-8 page this pass still checks the text: a bad byte becomes U+FFFD here, not '?'.
  if (code_page.is_utf8()) return CodePageToUtf8(code_page, utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePage::Char c = NextUtf8(utf8, pos);
    // An unencodable character of three bytes gives one '?', while three bad bytes give three.
    if (c.code_point < 0 || !code_page.Append(out, static_cast<char32_t>(c.code_point))) {
      out += '?';
    }
    pos += c.length;
  }
  return out;
}

}  // namespace brenfold
