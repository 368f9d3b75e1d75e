/*
 * Shows UTF-8 texts in system message boxes, converting each to the window's strings first. The
 * title is worked out from the running executable's path each time a box opens.
 */
#include "main_dialog/win32/message_boxes.h"

#include "main_dialog/application_title.h"
#include "main_dialog/error_text.h"
#include "platform/win32_text.h"

namespace brenfold {

namespace {

// As the system lowers the letters of a text.
std::string SystemLowerCase(std::string_view utf8) {
  // The system call lowers UTF-16 in place, hence the way there and back.
  std::wstring text = platform::Utf8ToWide(utf8);
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return platform::WideToUtf8(text);
}

int Box(HWND owner, const WindowText& text, std::string_view utf8, UINT type) {
  const TString shown = text.FromUtf8(utf8);
  return MessageBox(owner, shown.c_str(), ApplicationTitle(text).c_str(), type);
}

}  // namespace

TString ApplicationTitle(const WindowText& text) {
  TString path(MAX_PATH, TEXT('\0'));
  for (;;) {
    const DWORD length = GetModuleFileName(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path that does not fit is cut and its length returned as the full buffer size, so only a
    // smaller length proves it whole. The buffer doubles until then: 260, 520, 1040.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return text.FromUtf8(TitleFromExecutable(text.ToUtf8(path), "\\/:", SystemLowerCase));
}

void ShowMessageBox(HWND owner, const WindowText& text, std::string_view utf8) {
  Box(owner, text, utf8, MB_OK);
}

void ShowErrorBox(HWND owner, const WindowText& text, std::string_view utf8_message) {
  Box(owner, text, WithFullStop(utf8_message), MB_OK | MB_ICONSTOP);
}

bool AskYesNo(HWND owner, const WindowText& text, std::string_view utf8_question) {
  // A box that could not be shown returns 0 and so counts as No.
  return Box(owner, text, utf8_question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
}

}  // namespace brenfold
