/*
 * Converts the window's own strings to and from UTF-8 text and core names, and reads a window's
 * text. With UNICODE both pairs convert between UTF-8 and UTF-16; without it only the text pair
 * converts, through code_page_, and the names pair copies bytes.
 */
#include "main_dialog/win32/window_text.h"

#include "platform/win32_text.h"

namespace brenfold {

#ifdef UNICODE

TString WindowText::FromUtf8(std::string_view utf8) const {
  return platform::Utf8ToWide(utf8);
}
std::string WindowText::ToUtf8(const TString& text) const {
  return platform::WideToUtf8(text);
}
TString WindowText::FromNames(std::string_view names) const {
  return platform::Utf8ToWide(names);
}
std::string WindowText::ToNames(const TString& text) const {
  return platform::WideToUtf8(text);
}

#else

TString WindowText::FromUtf8(std::string_view utf8) const {
  return Utf8ToCodePage(code_page_, utf8);
}
std::string WindowText::ToUtf8(const TString& text) const {
  return CodePageToUtf8(code_page_, text);
}
TString WindowText::FromNames(std::string_view names) const {
  return TString(names);
}
std::string WindowText::ToNames(const TString& text) const {
  return text;
}

#endif

TString WindowTextOf(HWND window) {
  // In a double-byte code page the length may be more than the text needs, never less.
  TString text(static_cast<std::size_t>(GetWindowTextLength(window)) + 1, TEXT('\0'));
  // The size passed counts the NUL; the length returned does not, so an empty or failed read gives
  // an empty string.
  text.resize(
      static_cast<std::size_t>(GetWindowText(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace brenfold
