// What the main window's controls do beyond the standard ones: picture buttons that never
// take the focus, a push button that Enter does not press, and a found-files box in which
// Esc closes nothing.
#pragma once

#include <windows.h>

namespace brenfold {

// Pressed by the mouse only, clicked when the button is released over it (BN_CLICKED to
// the parent, BM_CLICK too); the focus stays where it was.
void MakePictureButton(HWND button);
// Space presses it as before; Enter, which the dialog manager gives the focused push button,
// goes to the dialog as IDOK instead, which the window ignores.
void KeepFromEnter(HWND button);
// A multi-line edit in a dialog closes the dialog on Esc; this one keeps it open.
void KeepFromEscape(HWND edit);

}  // namespace brenfold
