// brenfold-cli's help as the platform's pages write links.
#pragma once

#include <string>
#include <string_view>

#include "platform/path_rules.h"

namespace brenfold::cli {

// `text` with its example links (./sub/a.txt, ../docs/sub/a.txt) spelt with the separator
// of `rules`, as the page writes them (on Windows .\sub\a.txt); addresses such as
// https://example.org/docs keep their slashes.
std::string WithLinksSpeltBy(const platform::PathRules& rules, std::string_view text);

}  // namespace brenfold::cli
