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

void ReserveSortKeys(SortKeys& keys, std::size_t made, std::size_t count) {
  // A sample of this many names foretells the rest; beyond the foretold size, a few long
  // keys more grow the bytes as ever.
  constexpr std::size_t kSample = 1024;
  if (made != kSample || count < 4 * kSample) return;
  const std::size_t foretold = keys.bytes.size() / made * count;
  keys.bytes.reserve(foretold + foretold / 4 + 4096);
}

}  // namespace brenfold::platform
