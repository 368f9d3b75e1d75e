#include <windows.h>

#include "platform/chooser_roots.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

std::vector<std::string> ChooserRoots() {
  std::vector<std::string> roots;
  wchar_t drives[4 * 26 + 1] = {};
  const DWORD length = ::GetLogicalDriveStringsW(static_cast<DWORD>(std::size(drives)), drives);
  if (length == 0 || length > std::size(drives)) return roots;
  // "C:\", "D:\", ... each ended by a NUL.
  for (const wchar_t* drive = drives; *drive != L'\0'; drive += wcslen(drive) + 1) {
    roots.push_back(WideToUtf8(drive));
  }
  return roots;
}

}  // namespace brenfold::platform
