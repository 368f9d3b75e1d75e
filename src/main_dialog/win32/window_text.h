// The window's own strings and the core's texts. The front end is built twice: with UNICODE
// (brenfold), its strings are UTF-16 and reach the W APIs; without (brenfold-legacy), they
// are bytes of the ANSI code page and reach the A APIs, as the legacy core's names are.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace brenfold {

using TString = std::basic_string<TCHAR>;

class WindowText {
 public:
  explicit WindowText(const CodePage& code_page) : code_page_(code_page) {}

  // Messages and the program's own texts, which are UTF-8.
  TString FromUtf8(std::string_view utf8) const;
  std::string ToUtf8(const TString& text) const;
  // Names and folder texts as the core holds them: UTF-8 in brenfold, code page bytes in
  // brenfold-legacy, which pass as they are.
  TString FromNames(std::string_view names) const;
  std::string ToNames(const TString& text) const;

 private:
  const CodePage& code_page_;
};

// A window's text (GetWindowText), of any length.
TString WindowTextOf(HWND window);

}  // namespace brenfold
