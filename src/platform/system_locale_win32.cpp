#include <windows.h>

#include <string>

#include "platform/system_locale.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

SystemLocale ReadSystemLocale() {
  SystemLocale locale;
  // The ANSI code page by the name browsers and CodePage know it by.
  const UINT code_page = ::GetACP();
  locale.code_page = CharsetNameOf(code_page);
  if (locale.code_page.empty()) locale.code_page = "cp" + std::to_string(code_page);
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0) {
    for (const wchar_t* c = name; *c != L'\0'; ++c) {
      if (*c < 0x80) locale.collation_locale += static_cast<char>(*c);
    }
  }
  return locale;
}

}  // namespace brenfold::platform
