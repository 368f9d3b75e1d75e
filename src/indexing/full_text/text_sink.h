// Where the full-text readers put the text they find: UTF-8, in runs as it comes. A '\n'
// stands between two runs that no word may join across (a paragraph's end, a table cell's
// edge, a MIME part's end); other line ends are kept as the text has them.
#pragma once

#include <functional>
#include <string_view>

namespace brenfold::full_text {

using TextSink = std::function<void(std::string_view utf8)>;

}  // namespace brenfold::full_text
