#include "platform/name_text.h"

namespace brenfold {

namespace {

void AppendAsUtf8(std::string& out, std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePage::Char c = NextUtf8(utf8, pos);
    AppendUtf8(out, c.code_point < 0 ? U'\uFFFD' : static_cast<char32_t>(c.code_point));
    pos += c.length;
  }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {  // most names are ASCII
      ++pos;
      continue;
    }
    const CodePage::Char c = NextUtf8(text, pos);
    if (c.code_point < 0) return false;
    pos += c.length;
  }
  return true;
}

bool ReadsInCodePage(const CodePage& code_page, std::string_view name) {
  if (code_page.is_utf8() || IsValidUtf8(name)) return false;
  for (std::size_t pos = 0; pos < name.size();) {
    const CodePage::Char c = code_page.Next(name, pos);
    if (c.code_point < 0) return false;
    pos += c.length;
  }
  return true;
}

std::string NameToUtf8(const CodePage& code_page, std::string_view path, char separator) {
  std::string out;
  out.reserve(path.size());
  ForEachNameOf(code_page, path, separator, [&](std::string_view part, bool in_code_page) {
    if (in_code_page) {
      out += CodePageToUtf8(code_page, part);
    } else {
      AppendAsUtf8(out, part);
    }
  });
  return out;
}

std::string NameToCodePage(const CodePage& code_page, std::string_view path, char separator) {
  if (code_page.is_utf8()) return std::string(path);
  std::string out;
  out.reserve(path.size());
  ForEachNameOf(code_page, path, separator, [&](std::string_view part, bool in_code_page) {
    if (in_code_page) {
      out += part;
    } else {
      out += Utf8ToCodePage(code_page, part);
    }
  });
  return out;
}

}  // namespace brenfold
