// The numbers of a DIALOGEX resource as the resource script wrote them. TFORM1 was stored
// in screen pixels, and the main window is laid out by these numbers, not by the dialog
// units that the system would make of them with the font's size.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

namespace brenfold {

struct StoredControl {
  int id;
  RECT place;  // left, top, right, bottom as written: left, top, left + width, top + height
};

struct StoredDialog {
  SIZE client;
  std::vector<StoredControl> controls;  // in creation order
};

// Nothing when the resource is missing or not a DIALOGEX.
std::optional<StoredDialog> ReadStoredDialog(HINSTANCE instance, LPCTSTR name);

}  // namespace brenfold
