#include <windows.h>

#include <string>

#include "platform/system_locale.h"

namespace brenfold::platform {

namespace {

// The ANSI code page by the name browsers and CodePage know it by.
std::string CharsetOf(UINT code_page) {
  switch (code_page) {
    case CP_UTF8: return "UTF-8";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    default: break;
  }
  if (code_page == 874 || (code_page >= 1250 && code_page <= 1258)) {
    return "windows-" + std::to_string(code_page);
  }
  return "cp" + std::to_string(code_page);
}

}  // namespace

SystemLocale ReadSystemLocale() {
  SystemLocale locale;
  locale.code_page = CharsetOf(::GetACP());
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0) {
    for (const wchar_t* c = name; *c != L'\0'; ++c) {
      if (*c < 0x80) locale.collation_locale += static_cast<char>(*c);
    }
  }
  return locale;
}

}  // namespace brenfold::platform
