#include <windows.h>

#include "platform/name_case.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

bool NamesIgnoreCase() {
  return true;
}

// NTFS compares names by its table of upper case letters, which the invariant locale's
// upper case follows.
std::string FoldNameCase(std::string_view utf8) {
  std::wstring wide = Utf8ToWide(utf8);
  if (wide.empty()) return {};
  std::wstring folded(wide.size(), L'\0');
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                                   static_cast<int>(wide.size()), folded.data(),
                                   static_cast<int>(folded.size()), nullptr, nullptr, 0);
  if (length <= 0) return std::string(utf8);
  folded.resize(static_cast<std::size_t>(length));
  return WideToUtf8(folded);
}

}  // namespace brenfold::platform
