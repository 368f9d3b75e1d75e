#include "indexing/page_text.h"

namespace brenfold {

namespace {

// Appends the entity for & < > ", or the reference for CR, or nothing; true when it did.
// A raw CR would reach the page's text as LF, since HTML parsers turn every CR into LF.
bool AppendEntity(std::string& out, char c) {
  switch (c) {
    case '&': out += "&amp;"; return true;
    case '<': out += "&lt;"; return true;
    case '>': out += "&gt;"; return true;
    case '"': out += "&quot;"; return true;
    case '\r': out += "&#13;"; return true;
    default: return false;
  }
}

void AppendPercent(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
}

// Characters of an address that would end or change it: the escape itself, fragment and
// query marks, the backslash that browsers read as a separator, and control characters,
// which address parsers strip.
bool NeedsPercent(unsigned char byte) {
  return byte == '%' || byte == '#' || byte == '?' || byte == '\\' || byte < 0x20 || byte == 0x7F;
}

}  // namespace

void PageText::AppendCharacter(std::string& out, char32_t code_point) const {
  if (!code_page_.Append(out, code_point)) {
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(code_point));
    out += ';';
  }
}

void PageText::AppendShown(std::string& out, std::string_view text, Source source) const {
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    if (static_cast<unsigned char>(c) < 0x80 || !variant_.convert_text) {
      // The legacy build takes text as bytes; the second byte of a double-byte character
      // is never one of & < > ".
      if (!AppendEntity(out, c)) out += c;
      ++pos;
      continue;
    }
    const CodePage::Char ch =
        source == Source::kUtf8 ? NextUtf8(text, pos) : code_page_.Next(text, pos);
    if (ch.code_point >= 0 && source == Source::kCodePage) {
      out.append(text, pos, ch.length);  // valid text of the page's own code page
    } else {
      AppendCharacter(out, ch.code_point < 0 ? U'\uFFFD' : static_cast<char32_t>(ch.code_point));
    }
    pos += ch.length;
  }
}

void PageText::AppendName(std::string& out, std::string_view name) const {
  AppendShown(out, name, Source::kUtf8);
}

void PageText::AppendFileText(std::string& out, std::string_view text) const {
  AppendShown(out, text, Source::kCodePage);
}

void PageText::AppendAddress(std::string& out, std::string_view entry_path) const {
  for (std::size_t pos = 0; pos < entry_path.size();) {
    const char c = entry_path[pos];
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      if (NeedsPercent(byte)) {
        AppendPercent(out, entry_path.substr(pos, 1));
      } else if (!AppendEntity(out, c)) {
        out += c;
      }
      ++pos;
      continue;
    }
    // Names are UTF-8 in brenfold and code page text in the legacy build. Bytes that make
    // no character go in as percent escapes of themselves, which a browser hands to the
    // file system unchanged.
    const CodePage::Char ch =
        variant_.convert_text ? NextUtf8(entry_path, pos) : code_page_.Next(entry_path, pos);
    const std::string_view bytes = entry_path.substr(pos, ch.length);
    if (ch.code_point < 0) {
      AppendPercent(out, bytes);
    } else if (!variant_.convert_text) {
      out += bytes;
    } else if (!code_page_.is_utf8()) {
      // Its UTF-8 bytes, as browsers escape addresses. The page declares no character set,
      // so the browser guesses one, and a few names in EUC-JP are read as GBK or
      // windows-1252; a link in ASCII leads to its file whatever the guess.
      AppendPercent(out, bytes);
    } else {
      out += bytes;
    }
    pos += ch.length;
  }
}

}  // namespace brenfold
