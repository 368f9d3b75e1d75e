// The dialog that a program shows, found from outside it: for the window tests' driver and
// for the benchmark that drives brenfold.exe.
#pragma once

#include <windows.h>

#include <vector>

namespace brenfold::testing {

// A visible top-level dialog (#32770) of the process on the calling thread's desktop, other
// than those in `except`; nullptr when none shows.
HWND VisibleDialogOf(DWORD process, const std::vector<HWND>& except = {});

}  // namespace brenfold::testing
