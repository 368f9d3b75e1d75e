/*
 * Cuts a locale name at its first dot or at sign, then unifies its separators; C and POSIX become
 * empty.
 */
#include "platform/collator.h"

#include <algorithm>

namespace brenfold::platform {

std::string LanguageAndRegion(std::string_view locale, char joiner) {
  std::string name(locale.substr(0, locale.find_first_of(".@")));
  if (name == "C" || name == "POSIX") return "";
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '_' || c == '-'; }, joiner);
  return name;
}

}  // namespace brenfold::platform
