#include "indexing/code_page.h"

#include <langinfo.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <clocale>
#include <cstring>

namespace brenfold {

struct CodePage::Converter {
  UConverter* handle = nullptr;
  ~Converter() { ucnv_close(handle); }
};

namespace {

bool NamesUtf8(std::string_view charset) {
  std::string folded;
  for (char c : charset) {
    if (c != '-' && c != '_') folded += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return folded == "UTF8";
}

bool IsNameToken(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool letter_or_digit =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter_or_digit && c != '-' && c != '_' && c != '.' && c != ':') return false;
  }
  return true;
}

// The preferred MIME name where there is one (IANA's first name for EUC-JP is
// Extended_UNIX_Code_Packed_Format_for_Japanese, which not every browser knows), then
// the IANA name; the locale's own name or ICU's for a character set IANA lacks.
std::string IanaNameOf(const std::string& charset, UConverter* handle) {
  UErrorCode status = U_ZERO_ERROR;
  const char* canonical = ucnv_getName(handle, &status);
  if (U_FAILURE(status)) canonical = nullptr;
  for (const char* standard : {"MIME", "IANA"}) {
    // The locale's own alias first: some (TIS-620) are known only by it.
    for (const char* name : {charset.c_str(), canonical}) {
      if (name == nullptr) continue;
      status = U_ZERO_ERROR;
      const char* found = ucnv_getStandardName(name, standard, &status);
      if (U_SUCCESS(status) && found != nullptr) return found;
    }
  }
  // Only a plain name goes into the page's markup.
  if (IsNameToken(charset)) return charset;
  return canonical != nullptr ? canonical : "";
}

}  // namespace

CodePage CodePage::FromLocale() {
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0) {
    return CodePage("UTF-8");
  }
  return CodePage(nl_langinfo(CODESET));
}

CodePage::CodePage(std::string_view charset) : charset_(charset) {
  if (NamesUtf8(charset)) {
    charset_ = iana_name_ = "UTF-8";
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  UConverter* handle = ucnv_open(charset_.c_str(), &status);
  if (U_FAILURE(status) || handle == nullptr) {
    charset_ = iana_name_ = "UTF-8";
    return;
  }
  iana_name_ = IanaNameOf(charset_, handle);
  // Stop at what cannot be converted, so that the caller decides what stands for it
  // (a numeric character reference, a percent escape) instead of a silent substitute.
  status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(handle, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setToUCallBack(handle, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  converter_ = std::make_unique<Converter>();
  converter_->handle = handle;
}

CodePage::~CodePage() = default;
CodePage::CodePage(CodePage&&) noexcept = default;
CodePage& CodePage::operator=(CodePage&&) noexcept = default;

CodePage::Char NextUtf8(std::string_view text, std::size_t pos) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = static_cast<int32_t>(pos);
  const auto length = static_cast<int32_t>(text.size());
  UChar32 c;
  U8_NEXT(bytes, i, length, c);
  if (c < 0) return {-1, 1};  // one bad byte at a time, so that each is kept apart
  return {c, static_cast<std::size_t>(i) - pos};
}

void AppendUtf8(std::string& out, char32_t code_point) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, U8_MAX_LENGTH,
            static_cast<UChar32>(code_point), error);
  if (!error) out.append(buffer, static_cast<std::size_t>(length));
}

CodePage::Char CodePage::Next(std::string_view text, std::size_t pos) const {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) return {byte, 1};
  if (!converter_) return NextUtf8(text, pos);
  UConverter* handle = converter_->handle;
  ucnv_resetToUnicode(handle);
  const char* source = text.data() + pos;
  UErrorCode status = U_ZERO_ERROR;
  const UChar32 c = ucnv_getNextUChar(handle, &source, text.data() + text.size(), &status);
  if (U_FAILURE(status)) return {-1, 1};
  return {c, static_cast<std::size_t>(source - (text.data() + pos))};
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
  UChar units[2];
  int32_t count = 0;
  UBool error = false;
  U16_APPEND(units, count, 2, static_cast<UChar32>(code_point), error);
  if (error) return false;
  UConverter* handle = converter_->handle;
  ucnv_resetFromUnicode(handle);
  char buffer[16];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = ucnv_fromUChars(handle, buffer, sizeof buffer, units, count, &status);
  if (U_FAILURE(status)) return false;
  out.append(buffer, static_cast<std::size_t>(length));
  return true;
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
  if (code_page.is_utf8()) return CodePageToUtf8(code_page, utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePage::Char c = NextUtf8(utf8, pos);
    if (c.code_point < 0 || !code_page.Append(out, static_cast<char32_t>(c.code_point))) {
      out += '?';
    }
    pos += c.length;
  }
  return out;
}

}  // namespace brenfold
