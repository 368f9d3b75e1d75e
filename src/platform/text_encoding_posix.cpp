// Detection through uchardet, decoding through ICU.
#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>

#include "platform/text_encoding.h"

namespace brenfold::platform {

namespace {

void AppendUtf8(std::string& out, UChar32 c) {
  char bytes[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, c);
  out.append(bytes, static_cast<std::size_t>(length));
}

// ICU's own substitute for a single-byte code page is U+001A, which would end the text
// as a ^Z does: always U+FFFD instead.
void SubstituteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*,
                                    int32_t, UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;  // a reset, close or clone: nothing to write
  static const UChar kReplacement = 0xFFFD;
  *status = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, status);
}

class IcuDecoder final : public TextDecoder {
 public:
  explicit IcuDecoder(UConverter* handle) : handle_(handle) {}
  ~IcuDecoder() override { ucnv_close(handle_); }

  void Decode(std::string_view bytes, bool last, std::string& out) override {
    const char* source = bytes.data();
    const char* const limit = source + bytes.size();
    for (;;) {
      UChar* target = units_.data();
      UErrorCode status = U_ZERO_ERROR;
      ucnv_toUnicode(handle_, &target, units_.data() + units_.size(), &source, limit, nullptr, last,
                     &status);
      for (const UChar* unit = units_.data(); unit != target; ++unit) AppendUnit(*unit, out);
      if (status != U_BUFFER_OVERFLOW_ERROR) break;
    }
    if (last && high_surrogate_ != 0) {
      AppendUtf8(out, 0xFFFD);
      high_surrogate_ = 0;
    }
  }

 private:
  // ICU hands out UTF-16; a pair may be split between two calls.
  void AppendUnit(UChar unit, std::string& out) {
    if (high_surrogate_ != 0) {
      const UChar high = high_surrogate_;
      high_surrogate_ = 0;
      if (U16_IS_TRAIL(unit)) {
        AppendUtf8(out, U16_GET_SUPPLEMENTARY(high, unit));
        return;
      }
      AppendUtf8(out, 0xFFFD);
    }
    if (U16_IS_LEAD(unit)) {
      high_surrogate_ = unit;
    } else {
      AppendUtf8(out, U16_IS_TRAIL(unit) ? 0xFFFD : unit);
    }
  }

  UConverter* handle_;
  std::array<UChar, 4096> units_;
  UChar high_surrogate_ = 0;  // 0: none waits for its pair
};

}  // namespace

std::string DetectCharset(std::string_view sample) {
  const uchardet_t detector = uchardet_new();
  if (detector == nullptr) return {};
  std::string charset;
  if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
    uchardet_data_end(detector);
    // Empty when no candidate reached the detector's own threshold of confidence.
    charset = uchardet_get_charset(detector);
  }
  uchardet_delete(detector);
  return charset;
}

std::unique_ptr<TextDecoder> OpenTextDecoder(const std::string& charset) {
  if (charset.empty()) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  UConverter* handle = ucnv_open(charset.c_str(), &status);
  if (U_FAILURE(status) || handle == nullptr) return nullptr;
  ucnv_setToUCallBack(handle, SubstituteReplacementCharacter, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) {
    ucnv_close(handle);
    return nullptr;
  }
  return std::make_unique<IcuDecoder>(handle);
}

}  // namespace brenfold::platform
