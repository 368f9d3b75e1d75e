// The searchable page's own script and style (page.js, page.css beside this file), built
// into the program with the SHA-256 digest of each as the page holds it, in hexadecimal.
#pragma once

#include <string_view>

namespace brenfold::searchable_page {

extern const std::string_view kScript;
extern const std::string_view kStyle;
// Of a line end followed by the text: what stands between the element's tags.
extern const std::string_view kScriptSha256;
extern const std::string_view kStyleSha256;

}  // namespace brenfold::searchable_page
