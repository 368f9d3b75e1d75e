// The searchable page's own scripts and style (page.js, full_text.js, page.css beside this file),
// built into the program with the SHA-256 digest of each as the page holds it, in hexadecimal.
#pragma once

#include <string_view>

namespace brenfold::searchable_page {

extern const std::string_view kScript;
// The search of the full text, a second script in pages that have a full-text index.
extern const std::string_view kFullTextScript;
extern const std::string_view kStyle;
// Of a line end followed by the text: what stands between the element's tags.
extern const std::string_view kScriptSha256;
extern const std::string_view kFullTextScriptSha256;
extern const std::string_view kStyleSha256;

}  // namespace brenfold::searchable_page
