/*
 * Looks up the start of a text in the sorted table by binary search and returns a pointer into
 * that table. The search compares bytes, so it depends on the table's bytewise order.
 */
#include "indexing/full_text/named_references.h"

#include <algorithm>
#include <string_view>

namespace brenfold::full_text {

const NamedReference* LongestNamedReference(std::string_view text, std::size_t* name_length) {
  const NamedReference* const begin = kNamedReferences;
  const NamedReference* const end = kNamedReferences + kNamedReferenceCount;
  // References are rare in text: a search for each length, longest first, is enough.
  for (std::size_t length = std::min(text.size(), kLongestReferenceName); length > 0; --length) {
    const std::string_view name = text.substr(0, length);
    const auto* found = std::lower_bound(
        begin, end, name,
        [](const NamedReference& r, std::string_view n) { return std::string_view(r.name) < n; });
    // The search yields the first name not below this one, hence the test for equality. "notit;"
    // fails at lengths 6, 5 and 4 before "not" matches at 3.
    if (found != end && found->name == name) {
      *name_length = length;
      return found;
    }
  }
  return nullptr;
}

}  // namespace brenfold::full_text
