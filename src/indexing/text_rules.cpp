#include "indexing/text_rules.h"

namespace brenfold {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Where the last character that ends a name and the last full stop stand, found character
// by character.
struct Marks {
  std::size_t last_char = kNone;
  std::size_t name_end = kNone;
  std::size_t dot = kNone;
};

Marks MarksOf(const PathRules& rules, std::string_view path) {
  Marks marks;
  if (!rules.has_lead_bytes) {
    // No second byte is ever taken for one of them: search the bytes.
    if (!path.empty()) marks.last_char = path.size() - 1;
    marks.name_end = path.find_last_of(rules.name_ends);
    marks.dot = path.find_last_of('.');
    return marks;
  }
  for (std::size_t pos = 0; pos < path.size();) {
    const auto byte = static_cast<unsigned char>(path[pos]);
    marks.last_char = pos;
    if (rules.lead_bytes[byte] && pos + 1 < path.size()) {
      pos += 2;
      continue;
    }
    if (rules.name_ends.find(path[pos]) != kNone) marks.name_end = pos;
    if (path[pos] == '.') marks.dot = pos;
    ++pos;
  }
  return marks;
}

// `text` upper-cased in the ASCII letters equals `upper`; compared in place, since the scan
// asks this of every entry of the tree.
bool EqualsAsciiUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
  }
  return true;
}

}  // namespace

std::string WithTrailingSeparator(const PathRules& rules, std::string_view path) {
  std::string result(path);
  const Marks marks = MarksOf(rules, path);
  if (marks.last_char == kNone || marks.last_char + 1 != path.size() ||
      path[marks.last_char] != rules.separator) {
    result += rules.separator;
  }
  return result;
}

std::string_view ExtensionOf(const PathRules& rules, std::string_view path) {
  const Marks marks = MarksOf(rules, path);
  if (marks.dot == kNone) return {};
  if (marks.name_end != kNone && marks.name_end > marks.dot) return {};
  return path.substr(marks.dot);
}

bool HasWantedExtension(const PathRules& rules, std::string_view path) {
  const std::string_view extension = ExtensionOf(rules, path);
  return EqualsAsciiUpper(extension, ".TXT") || EqualsAsciiUpper(extension, ".HTM") ||
         EqualsAsciiUpper(extension, ".HTML") || EqualsAsciiUpper(extension, ".MHT");
}

bool HasTextExtension(const PathRules& rules, std::string_view path) {
  return EqualsAsciiUpper(ExtensionOf(rules, path), ".TXT");
}

bool IsIndexFileName(std::string_view name) {
  return EqualsAsciiUpper(name, "MSTEXT.HTM");
}

bool IsWantedEntry(const PathRules& rules, std::string_view name) {
  // No separator follows a name's dot.
  return HasWantedExtension(rules, name) && !IsIndexFileName(name);
}

std::string_view ShownNameOf(const PathRules& rules, std::string_view entry_path) {
  const std::size_t name_end = MarksOf(rules, entry_path).name_end;
  return name_end == kNone ? entry_path : entry_path.substr(name_end + 1);
}

}  // namespace brenfold
