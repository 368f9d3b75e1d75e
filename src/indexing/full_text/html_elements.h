// What the HTML text's reader needs to know of an element by its (lower-case) name: whether
// it keeps words apart, whether it leaves foreign content, and how the tokenizer reads its
// content.
#pragma once

#include <cstdint>
#include <string_view>

namespace brenfold::full_text {

enum ElementTraits : std::uint8_t {
  kBreaksWords = 1,       // a block, table part, list item, line break or form control
  kLeavesForeign = 2,     // its start tag inside SVG or MathML closes them
  kScriptContent = 4,     // script data
  kHiddenRawText = 8,     // raw text that is not shown: style, noscript, iframe, ...
  kShownRawText = 16,     // raw text that is shown: xmp
  kReplaceableText = 32,  // RCDATA: title, textarea
  kPlainText = 64,        // plaintext: the rest of the document is text
  kVoid = 128,            // no content and no end tag: br, img, input, ...
};

std::uint8_t TraitsOf(std::string_view name);

}  // namespace brenfold::full_text
