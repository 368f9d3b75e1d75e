/*
 * Reads the character set from the locale already in force in the process and the collation name
 * from the environment, changing neither.
 */
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/system_locale.h"

namespace brenfold::platform {

SystemLocale ReadSystemLocale() {
  SystemLocale locale;
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0) {
    locale.code_page = "UTF-8";
  } else {
    locale.code_page = nl_langinfo(CODESET);
  }
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to nothing counts as unset: an empty LC_ALL lets LC_COLLATE, then LANG,
    // decide.
    if (value != nullptr && *value != '\0') {
      locale.collation_locale = value;
      break;
    }
  }
  return locale;
}

}  // namespace brenfold::platform
