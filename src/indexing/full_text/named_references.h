// The HTML named character references ("amp;", "not", "NotNestedLessLess;"), the table
// generated at build time from Python's copy of the HTML standard's list.
#pragma once

#include <cstddef>
#include <string_view>

namespace brenfold::full_text {

struct NamedReference {
  const char* name;  // with its ';', or without for the legacy forms that may omit it
  char32_t first;
  char32_t second;  // 0: the reference stands for one character
};

// The longest name, ';' included: what the tokenizer may have to hold before it knows.
inline constexpr std::size_t kLongestReferenceName = 32;

extern const NamedReference kNamedReferences[];  // sorted by name, bytewise
extern const std::size_t kNamedReferenceCount;

// The longest reference whose name begins `text` (the letters and digits after an '&',
// with a ';' that ends them), as the tokenizer consumes it; nothing when none does.
const NamedReference* LongestNamedReference(std::string_view text, std::size_t* name_length);

}  // namespace brenfold::full_text
