// The dialog that a program shows, found from outside it: for the window tests' driver and
// for the benchmark that drives brenfold.exe.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace brenfold::testing {

namespace visible_dialog {

struct Search {
  DWORD process;
  const std::vector<HWND>* except;
  HWND found;
};

inline BOOL CALLBACK Visit(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<Search*>(lparam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  if (owner != search->process || !IsWindowVisible(window) ||
      std::wstring(class_name) != L"#32770" ||
      std::find(search->except->begin(), search->except->end(), window) != search->except->end()) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

}  // namespace visible_dialog

// A visible top-level dialog (#32770) of the process on the calling thread's desktop, other
// than those in `except`; nullptr when none shows.
inline HWND VisibleDialogOf(DWORD process, const std::vector<HWND>& except = {}) {
  visible_dialog::Search search{process, &except, nullptr};
  EnumDesktopWindows(GetThreadDesktop(GetCurrentThreadId()), visible_dialog::Visit,
                     reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace brenfold::testing
