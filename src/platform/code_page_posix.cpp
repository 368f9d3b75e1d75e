// Code pages through ICU.
#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <array>

#include "platform/code_page_converter.h"

namespace brenfold::platform {

namespace {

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

class IcuConverter final : public CodePageConverter {
 public:
  IcuConverter(UConverter* handle, const std::string& charset)
      : handle_(handle), iana_name_(IanaNameOf(charset, handle)) {
    // Lead bytes: those that make a character with some second byte. ICU tells the kind of
    // converter but not the ranges, so ask it once for every pair.
    if (ucnv_getMaxCharSize(handle_) < 2) return;
    for (int lead = 0x80; lead < 0x100; ++lead) {
      for (int trail = 0x40; trail < 0x100 && !lead_[lead]; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        std::size_t length = 0;
        lead_[lead] = Decode(std::string_view(pair, 2), 0, &length) >= 0 && length == 2;
      }
    }
  }
  ~IcuConverter() override { ucnv_close(handle_); }

  int Decode(std::string_view text, std::size_t pos, std::size_t* length) const override {
    ucnv_resetToUnicode(handle_);
    const char* source = text.data() + pos;
    UErrorCode status = U_ZERO_ERROR;
    const UChar32 c = ucnv_getNextUChar(handle_, &source, text.data() + text.size(), &status);
    *length = 1;
    if (U_FAILURE(status)) return -1;
    *length = static_cast<std::size_t>(source - (text.data() + pos));
    return c;
  }

  bool Encode(char32_t code_point, std::string& out) const override {
    UChar units[2];
    int32_t count = 0;
    UBool error = false;
    U16_APPEND(units, count, 2, static_cast<UChar32>(code_point), error);
    if (error) return false;
    ucnv_resetFromUnicode(handle_);
    char buffer[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(handle_, buffer, sizeof buffer, units, count, &status);
    // Some tables map a character to no bytes at all (U+200B, U+FEFF and the bidi controls
    // in ISO-8859-1 and EUC-JP): that is a character the code page cannot hold either.
    if (U_FAILURE(status) || length <= 0) return false;
    out.append(buffer, static_cast<std::size_t>(length));
    return true;
  }

  bool IsLeadByte(unsigned char byte) const override { return lead_[byte]; }
  std::string IanaName() const override { return iana_name_; }

 private:
  UConverter* handle_;
  std::string iana_name_;
  std::array<bool, 256> lead_{};
};

}  // namespace

bool NamesUtf8(const std::string& charset) {
  // ICU's own comparison of converter names: case and punctuation aside.
  return ucnv_compareNames(charset.c_str(), "UTF-8") == 0;
}

std::unique_ptr<CodePageConverter> OpenCodePage(const std::string& charset) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* handle = ucnv_open(charset.c_str(), &status);
  if (U_FAILURE(status) || handle == nullptr) return nullptr;
  // Stop at what cannot be converted, so that the caller decides what stands for it
  // (a numeric character reference, a percent escape) instead of a silent substitute.
  status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(handle, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setToUCallBack(handle, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  return std::make_unique<IcuConverter>(handle, charset);
}

}  // namespace brenfold::platform
