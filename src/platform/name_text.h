// How a file name reads as text. The core takes names as UTF-8, which is what a name made
// in a UTF-8 locale is; but a POSIX name is bytes, and one made in a locale of another
// character set is in that one. So a name that is valid UTF-8 reads as UTF-8; one that is
// not, but is valid in the locale's code page, reads in the code page, as ls reads it; any
// other reads as UTF-8, each bad byte U+FFFD. Each name of a path reads by itself.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace brenfold {

// The name (one name of a path) reads in `code_page` rather than as UTF-8; never where the
// code page is UTF-8.
bool ReadsInCodePage(const CodePage& code_page, std::string_view name);

// The text is valid UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

// Calls take(part, in_code_page) for parts of `path` in order: each name, with whether it
// reads in the code page, and each separator (false). A path that reads as UTF-8 throughout,
// as most do, is one part.
template <typename Take>
void ForEachNameOf(const CodePage& code_page, std::string_view path, char separator, Take&& take) {
  if (code_page.is_utf8() || IsValidUtf8(path)) {
    if (!path.empty()) take(path, false);
    return;
  }
  while (!path.empty()) {
    const std::size_t end = std::min(path.find(separator), path.size());
    if (end > 0) {
      const std::string_view name = path.substr(0, end);
      take(name, ReadsInCodePage(code_page, name));
    }
    if (end == path.size()) break;
    take(path.substr(end, 1), false);
    path.remove_prefix(end + 1);
  }
}

// The path as text for people (UTF-8), each name read as above.
std::string NameToUtf8(const CodePage& code_page, std::string_view path, char separator);

// The path in the code page, for lines people read: a name that reads in it as the bytes
// it is, any other converted from UTF-8 ('?' for what the code page cannot hold). In a
// UTF-8 code page every name is its bytes, valid or not, as ls prints it.
std::string NameToCodePage(const CodePage& code_page, std::string_view path, char separator);

}  // namespace brenfold
