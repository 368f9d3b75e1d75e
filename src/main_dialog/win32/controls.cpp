/*
 * Changes how single controls behave by putting a procedure of its own in front of the one their
 * window class gave them. Each replacement handles or alters a few messages and passes the rest to
 * the original, which it finds through the control's user data.
 */
#include "main_dialog/win32/controls.h"

#include <windowsx.h>

namespace brenfold {

namespace {

// Each subclassed control keeps its class's procedure in its user data.
WNDPROC OriginalProc(HWND control) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtr(control, GWLP_USERDATA));
}

// The inner call returns the procedure it replaces, and the outer one stores it. Call this once
// per control: a second call would store the first replacement, which would then call itself
// without end.
void Subclass(HWND control, WNDPROC proc) {
  SetWindowLongPtr(control, GWLP_USERDATA,
                   SetWindowLongPtr(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

bool Inside(HWND control, LPARAM lparam) {
  RECT client;
  GetClientRect(control, &client);
  // The signed macros matter: under capture the mouse can be left of or above the control, at
  // negative coordinates.
  const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  return PtInRect(&client, point) != FALSE;
}

LRESULT CALLBACK PictureButtonProc(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetCapture(button);
      SendMessage(button, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() != button) break;
      SendMessage(button, BM_SETSTATE, Inside(button, lparam), 0);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == button) {
        const bool inside = Inside(button, lparam);
        // Releasing the capture sends WM_CAPTURECHANGED, so the button is drawn up again before
        // the parent handles the click.
        ReleaseCapture();
        if (inside) {
          SendMessage(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                      reinterpret_cast<LPARAM>(button));
        }
      }
      return 0;
    case WM_CAPTURECHANGED: SendMessage(button, BM_SETSTATE, FALSE, 0); return 0;
    default: break;
  }
  return CallWindowProc(OriginalProc(button), button, message, wparam, lparam);
}

LRESULT CALLBACK NoEnterButtonProc(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  const LRESULT result = CallWindowProc(OriginalProc(button), button, message, wparam, lparam);
  if (message == WM_GETDLGCODE && (result & DLGC_DEFPUSHBUTTON)) {
    return (result & ~DLGC_DEFPUSHBUTTON) | DLGC_UNDEFPUSHBUTTON;
  }
  return result;
}

LRESULT CALLBACK NoEscapeEditProc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam) {
  // Esc arrives as a key and then as a character, both with the value 27, so one comparison covers
  // the two messages.
  if ((message == WM_KEYDOWN || message == WM_CHAR) && wparam == VK_ESCAPE) return 0;
  return CallWindowProc(OriginalProc(edit), edit, message, wparam, lparam);
}

}  // namespace

void MakePictureButton(HWND button) {
  Subclass(button, PictureButtonProc);
}
void KeepFromEnter(HWND button) {
  Subclass(button, NoEnterButtonProc);
}
void KeepFromEscape(HWND edit) {
  Subclass(edit, NoEscapeEditProc);
}

}  // namespace brenfold
