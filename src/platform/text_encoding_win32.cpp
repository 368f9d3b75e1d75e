// Detection through MLang, the ANSI code page where it is not sure; decoding through
// MultiByteToWideChar.
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/mlang_win32.h"
#include "platform/text_encoding.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

namespace {

class Win32Decoder final : public TextDecoder {
 public:
  explicit Win32Decoder(UINT code_page) : code_page_(code_page), lead_(LeadBytesOf(code_page)) {}

  void Decode(std::string_view bytes, bool last, std::string& out) override {
    carry_.append(bytes);
    const std::string_view text = carry_;
    std::size_t pos = 0;
    for (;;) {
      // A piece of whole characters: a lead byte at the end waits for its second byte.
      std::size_t end = pos;
      while (end < text.size() && end - pos < kPieceBytes) {
        const std::size_t length = lead_[static_cast<unsigned char>(text[end])] ? 2 : 1;
        if (end + length > text.size()) break;
        end += length;
      }
      if (end == pos) break;
      const int count =
          ::MultiByteToWideChar(code_page_, 0, text.data() + pos, static_cast<int>(end - pos),
                                units_.data(), static_cast<int>(units_.size()));
      out += WideToUtf8(std::wstring_view(units_.data(), count > 0 ? count : 0));
      pos = end;
    }
    if (last && pos < text.size()) {
      out += "\xEF\xBF\xBD";  // a lead byte alone at the end: U+FFFD
      pos = text.size();
    }
    carry_.erase(0, pos);
  }

 private:
  static constexpr std::size_t kPieceBytes = 4096;
  UINT code_page_;
  std::array<bool, 256> lead_;
  std::array<wchar_t, kPieceBytes + 2> units_;
  std::string carry_;
};

}  // namespace

std::string DetectCharset(std::string_view sample) {
  return CharsetOf(AskMlang(sample));
}

std::unique_ptr<TextDecoder> OpenTextDecoder(const std::string& charset) {
  const UINT code_page = CodePageNumber(charset);
  if (code_page == 0 || code_page == CP_UTF8 || code_page == CP_UTF7 ||
      !::IsValidCodePage(code_page)) {
    return nullptr;
  }
  return std::make_unique<Win32Decoder>(code_page);
}

}  // namespace brenfold::platform
