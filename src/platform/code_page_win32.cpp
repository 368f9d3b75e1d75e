// Code pages through MultiByteToWideChar and WideCharToMultiByte.
#include <windows.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/code_page.h"
#include "platform/code_page_converter.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

namespace {}  // namespace

// Maps a code page number to a charset name in two steps: a table for the irregular names, then
// arithmetic for the two numbered families. UTF-8 is named here although OpenCodePage refuses to
// make a converter for it.
std::string CharsetNameOf(UINT code_page) {
  switch (code_page) {
    case CP_UTF8: return "UTF-8";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 20127: return "US-ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932: return "EUC-JP";
    default: break;
  }
  if (code_page == 874 || (code_page >= 1250 && code_page <= 1258)) {
    return "windows-" + std::to_string(code_page);
  }
  // The part number is the distance from 28590, so 28591 gives ISO-8859-1 and 28605 gives
  // ISO-8859-15; CodePageNumber adds the same base back.
  if (code_page >= 28591 && code_page <= 28605) {
    return "ISO-8859-" + std::to_string(code_page - 28590);
  }
  // The empty result is the signal on which IanaNameOf falls back to the caller's own charset
  // name.
  return {};
}

// A table indexed by byte value. It stays all false for a single-byte page or when GetCPInfo
// fails, and Decode then takes one byte at a time.
std::array<bool, 256> LeadBytesOf(UINT code_page) {
  std::array<bool, 256> lead{};
  CPINFO info{};
  if (::GetCPInfo(code_page, &info) && info.MaxCharSize == 2) {
    // LeadByte holds inclusive first/last pairs closed by zeros; page 932 has 0x81-0x9F and
    // 0xE0-0xFC. The i + 1 bound keeps the second half of a pair inside the array.
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
      for (int byte = info.LeadByte[i]; byte <= info.LeadByte[i + 1]; ++byte) lead[byte] = true;
    }
  }
  return lead;
}

namespace {

// The name browsers know a Windows code page by; the given name where there is none.
std::string IanaNameOf(UINT code_page, const std::string& charset) {
  std::string name = CharsetNameOf(code_page);
  return name.empty() ? charset : name;
}

class Win32Converter final : public CodePageConverter {
 public:
  Win32Converter(UINT code_page, const std::string& charset)
      : code_page_(code_page),
        iana_name_(IanaNameOf(code_page, charset)),
        lead_(LeadBytesOf(code_page)) {}

  // `pos` must lie inside `text`, since the byte there is read unchecked. A lead byte at the very
  // end is tried alone with length 1.
  int Decode(std::string_view text, std::size_t pos, std::size_t* length) const override {
    *length = lead_[static_cast<unsigned char>(text[pos])] && pos + 1 < text.size() ? 2 : 1;
    wchar_t units[2];
    const int count = ::MultiByteToWideChar(code_page_, MB_ERR_INVALID_CHARS, text.data() + pos,
                                            static_cast<int>(*length), units, 2);
    // Only a single UTF-16 unit outside the surrogates counts as a character. A failed call gives
    // 0 and a pair read as two characters gives 2; both end in -1 with length 1, so the caller can
    // step past one byte.
    if (count == 1 && !(units[0] >= 0xD800 && units[0] < 0xE000)) return units[0];
    *length = 1;
    return -1;
  }

  bool Encode(char32_t code_point, std::string& out) const override {
    if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point < 0xE000)) return false;
    wchar_t units[2];
    int count = 1;
    // Windows takes UTF-16, so a code point above 0xFFFF is split in two: U+1F600 leaves 0xF600,
    // giving 0xD83D and 0xDE00.
    if (code_point >= 0x10000) {
      units[0] = static_cast<wchar_t>(0xD800 + ((code_point - 0x10000) >> 10));
      units[1] = static_cast<wchar_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
      count = 2;
    } else {
      units[0] = static_cast<wchar_t>(code_point);
    }
    // WC_NO_BEST_FIT_CHARS: a character the code page lacks is reported, not replaced by a
    // look-alike (Ā by A), so that it can become a numeric character reference.
    char buffer[16];
    BOOL used_default = FALSE;
    const int length = ::WideCharToMultiByte(code_page_, WC_NO_BEST_FIT_CHARS, units, count, buffer,
                                             sizeof buffer, nullptr, &used_default);
    // Tested before the append, so `out` is unchanged on failure.
    if (length <= 0 || used_default) return false;
    out.append(buffer, static_cast<std::size_t>(length));
    return true;
  }

  bool IsLeadByte(unsigned char byte) const override { return lead_[byte]; }
  std::string IanaName() const override { return iana_name_; }

 private:
  UINT code_page_;
  std::string iana_name_;
  std::array<bool, 256> lead_;
};

}  // namespace

// Known names are tried before the numeric prefixes, because "windows31j" has a trailing letter
// that the number parse rejects. 0 means no match.
UINT CodePageNumber(std::string_view charset) {
  const std::string name = FoldedCharsetName(charset);
  static constexpr struct {
    const char* name;
    UINT number;
  } kNames[] = {
      {"shiftjis", 932},  {"windows31j", 932},     {"sjis", 932},    {"gbk", 936},
      {"gb2312", 936},    {"euckr", 949},          {"big5", 950},    {"eucjp", 20932},
      {"usascii", 20127}, {"ansix3.41968", 20127}, {"koi8r", 20866}, {"koi8u", 21866},
  };
  for (const auto& known : kNames) {
    if (name == known.name) return known.number;
  }
  for (std::string_view prefix : {"windows", "cp", "ibm"}) {
    if (name.starts_with(prefix) && name.size() > prefix.size()) {
      char* end = nullptr;
      const unsigned long number = std::strtoul(name.c_str() + prefix.size(), &end, 10);
      // The whole rest must be digits: "cp932" gives 932, while "cp932x" stops at the x and is
      // passed over.
      if (*end == '\0') return static_cast<UINT>(number);
    }
  }
  if (name.starts_with("iso8859")) {
    char* end = nullptr;
    const unsigned long part = std::strtoul(name.c_str() + 7, &end, 10);
    if (*end == '\0' && part >= 1 && part <= 15) return static_cast<UINT>(28590 + part);
  }
  return 0;
}

bool NamesUtf8(const std::string& charset) {
  return FoldedCharsetName(charset) == "utf8";
}

std::unique_ptr<CodePageConverter> OpenCodePage(const std::string& charset) {
  const UINT number = CodePageNumber(charset);
  // UTF-7 and UTF-8 take no WC_NO_BEST_FIT_CHARS; UTF-8 never comes here.
  if (number == 0 || number == CP_UTF7 || number == CP_UTF8 || !::IsValidCodePage(number)) {
    return nullptr;
  }
  return std::make_unique<Win32Converter>(number, charset);
}

}  // namespace brenfold::platform
