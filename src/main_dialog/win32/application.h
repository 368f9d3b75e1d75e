// The application object's window, as the taskbar and the task switcher know the program:
// a top-level window of no size, titled with the application title and carrying MAINICON,
// that owns the main window. Its entry shows the title and the icon; the main window, which
// is owned and so has no entry of its own, shows its caption and no icon in its title bar.
#pragma once

#include <windows.h>

#include "main_dialog/win32/window_text.h"

namespace brenfold {

class TApplication {
 public:
  TApplication(HINSTANCE instance, const TString& title);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The owner of the main window.
  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HINSTANCE instance_;
  HICON icon_ = nullptr;
  HICON small_icon_ = nullptr;
  HWND window_ = nullptr;
};

}  // namespace brenfold
