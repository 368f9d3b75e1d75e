// Rows of names as a page shows them and links to them, in a code page.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "indexing/page_text.h"

namespace brenfold::testing {

struct TextCase {
  const char* charset;
  std::string input;
  std::string name;     // as shown text
  std::string address;  // as a link address
};

template <std::size_t N>
void ExpectPageTexts(const Variant& variant, const TextCase (&cases)[N]) {
  for (const TextCase& c : cases) {
    const CodePage code_page(c.charset);
    const PageText text(variant, code_page, platform::kPosixPathRules);
    std::string name;
    std::string address;
    text.AppendName(name, c.input);
    text.AppendAddress(address, c.input);
    EXPECT_EQ(name, c.name) << c.charset << " " << c.input;
    EXPECT_EQ(address, c.address) << c.charset << " " << c.input;
  }
}

}  // namespace brenfold::testing
