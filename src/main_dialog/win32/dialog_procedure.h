// The dialog procedure of a dialog object (TForm1, TSelectDirDlg): the object comes with
// WM_INITDIALOG, as DialogBoxParam's parameter, and is kept in the window's DWLP_USER; it
// learns its window then, and every message goes to its OnMessage through the default
// error handling (an error shows over the dialog, which stays open).
#pragma once

#include <windows.h>

#include "main_dialog/win32/message_boxes.h"

namespace brenfold {

template <typename Dialog>
INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtr(window, DWLP_USER, lparam);
    reinterpret_cast<Dialog*>(lparam)->window_ = window;
  }
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtr(window, DWLP_USER));
  if (dialog == nullptr) return FALSE;
  INT_PTR result = FALSE;
  RunHandler(window, dialog->text_, [&] { result = dialog->OnMessage(message, wparam, lparam); });
  return result;
}

}  // namespace brenfold
