/*
 * Goes through the desktop's top-level windows until one passes the tests in Visit, with the
 * criteria and the result in one Search on the caller's stack.
 */
#include "visible_dialog.h"

#include <algorithm>
#include <string>

namespace brenfold::testing {

namespace {

struct Search {
  DWORD process;
  const std::vector<HWND>* except;
  HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<Search*>(lparam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Longer class names are cut to 15 characters, which still can't equal the 6 of #32770.
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  if (owner != search->process || !IsWindowVisible(window) ||
      std::wstring(class_name) != L"#32770" ||
      std::find(search->except->begin(), search->except->end(), window) != search->except->end()) {
    return TRUE;
  }
  // Returning FALSE ends the enumeration, so the first match is kept.
  search->found = window;
  return FALSE;
}

}  // namespace

HWND VisibleDialogOf(DWORD process, const std::vector<HWND>& except) {
  Search search{process, &except, nullptr};
  EnumDesktopWindows(GetThreadDesktop(GetCurrentThreadId()), Visit,
                     reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace brenfold::testing
