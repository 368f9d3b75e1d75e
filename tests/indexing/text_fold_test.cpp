#include "indexing/text_fold.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace brenfold {
namespace {

// The table of cases that the page's fold is held to as well.
constexpr std::string_view kCases =
#include "support/fold_cases.inc"
    ;

// \u{HEX} as its code point, in UTF-8.
std::string Unescape(std::string_view text) {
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

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t pos = 0;;) {
    const std::size_t end = text.find(separator, pos);
    parts.push_back(text.substr(pos, end == std::string_view::npos ? end : end - pos));
    if (end == std::string_view::npos) return parts;
    pos = end + 1;
  }
}

TEST(TextFold, FoldsAsTheTableOfCasesSays) {
  int cases = 0;
  for (std::string_view line : Split(kCases, '\n')) {
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> fields = Split(line, '\t');
    ASSERT_EQ(fields.size(), 3u) << line;
    EXPECT_EQ(FoldForSearch(Unescape(fields[0])), Unescape(fields[1])) << fields[2];
    // Folded text folds to itself.
    EXPECT_EQ(FoldForSearch(Unescape(fields[1])), Unescape(fields[1])) << fields[2];
    ++cases;
  }
  EXPECT_GT(cases, 20);
}

TEST(TextFold, InvalidUtf8FoldsAsReplacementCharacters) {
  EXPECT_EQ(FoldForSearch("A\xFF"
                          "B"),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace brenfold
