/*
 * Rewrites the slashes of relative links in place, character for character, so the text keeps its
 * length and line layout.
 */
#include "cli/help_text.h"

namespace brenfold::cli {

namespace {

bool IsPathCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-' || c == '/';
}

}  // namespace

std::string WithLinksSpeltBy(const platform::PathRules& rules, std::string_view text) {
  std::string spelt(text);
  for (std::size_t pos = 0; pos < spelt.size(); ++pos) {
    // A link starts a word with "./" or "../".
    const bool word_start = pos == 0 || spelt[pos - 1] == ' ' || spelt[pos - 1] == '(';
    const std::string_view rest = std::string_view(spelt).substr(pos);
    if (!word_start || !(rest.starts_with("./") || rest.starts_with("../"))) continue;
    // Runs to the end of the link, so "(../docs/sub/a.txt)" stops at the ')'. The outer loop then
    // steps over that character, which cannot start a link itself.
    for (; pos < spelt.size() && IsPathCharacter(spelt[pos]); ++pos) {
      if (spelt[pos] == '/') spelt[pos] = rules.separator;
    }
  }
  return spelt;
}

}  // namespace brenfold::cli
