// The application's boxes, all captioned with the application title: the message box
// through which Make Index reports, the error box of the default error handling and the
// folder chooser's yes/no question. Each is modal to its owner.
#pragma once

#include <windows.h>

#include <exception>
#include <string_view>

#include "main_dialog/win32/window_text.h"

namespace brenfold {

// The executable's file name as main_dialog/application_title.h cuts it.
TString ApplicationTitle(const WindowText& text);

// MB_OK, no icon: Enter, Esc and the close box close it.
void ShowMessageBox(HWND owner, const WindowText& text, std::string_view utf8);
// MB_OK with the stop icon; the message gets its full stop (main_dialog/error_text.h).
void ShowErrorBox(HWND owner, const WindowText& text, std::string_view utf8_message);
// MB_YESNO with the question mark, Yes the default; true for Yes.
bool AskYesNo(HWND owner, const WindowText& text, std::string_view utf8_question);

// The default error handling: an exception that a handler lets through ends that handler
// and shows in the error box, and the window goes on. Dialog procedures run their handlers
// through this, so that no exception unwinds through the system's frames.
template <typename Handler>
void RunHandler(HWND owner, const WindowText& text, Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(owner, text, error.what());
  }
}

}  // namespace brenfold
