// The tables of cases that the core's tests and the page's browser tests both read
// (support/*.tsv, built into the tests as text): a line a case, fields between tabs, '#'
// lines and empty ones skipped, \u{HEX} for a code point.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace brenfold::test_support {

inline std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t pos = 0;;) {
    const std::size_t end = text.find(separator, pos);
    parts.push_back(text.substr(pos, end == std::string_view::npos ? end : end - pos));
    if (end == std::string_view::npos) return parts;
    pos = end + 1;
  }
}

// \u{HEX} as its code point, in UTF-8.
inline std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    if (text.substr(pos, 3) == "\\u{") {
      const std::size_t end = text.find('}', pos);
      AppendUtf8(out, static_cast<char32_t>(std::stoul(
                          std::string(text.substr(pos + 3, end - pos - 3)), nullptr, 16)));
      pos = end + 1;
    } else {
      out += text[pos++];
    }
  }
  return out;
}

// The cases' fields, unescaped.
inline std::vector<std::vector<std::string>> CaseRows(std::string_view table) {
  std::vector<std::vector<std::string>> rows;
  for (std::string_view line : Split(table, '\n')) {
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string> fields;
    for (std::string_view field : Split(line, '\t')) fields.push_back(Unescape(field));
    rows.push_back(std::move(fields));
  }
  return rows;
}

}  // namespace brenfold::test_support
