// The user's locale as the core needs it: the narrow code page in which the page is stored,
// and the locale whose collation sorts a folder's entries. Both are read here and nowhere
// else, in the platform's own way.
#pragma once

#include <string>

namespace brenfold::platform {

struct SystemLocale {
  // A character set as CodePage takes it ("UTF-8", "EUC-JP", "windows-1252", "Shift_JIS").
  std::string code_page;
  // A locale as Collation::ForLocale takes it ("ja_JP.UTF-8", "ja-JP"); empty for the root.
  std::string collation_locale;
};

// POSIX: the character set of LC_CTYPE as setlocale(LC_ALL, "") has read it (C and POSIX
// count as UTF-8), and the first of LC_ALL, LC_COLLATE and LANG that is set. Windows: the
// ANSI code page (GetACP) and the user's default locale.
SystemLocale ReadSystemLocale();

}  // namespace brenfold::platform
