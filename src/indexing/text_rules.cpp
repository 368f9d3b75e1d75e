#include "indexing/text_rules.h"

namespace brenfold {

std::string WithTrailingSeparator(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() != kSeparator) result += kSeparator;
  return result;
}

std::string_view ExtensionOf(std::string_view path) {
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  if (path.find(kSeparator, dot) != std::string_view::npos) return {};
  return path.substr(dot);
}

namespace {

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

bool HasWantedExtension(std::string_view path) {
  const std::string_view extension = ExtensionOf(path);
  return EqualsAsciiUpper(extension, ".TXT") || EqualsAsciiUpper(extension, ".HTM") ||
         EqualsAsciiUpper(extension, ".HTML") || EqualsAsciiUpper(extension, ".MHT");
}

bool HasTextExtension(std::string_view path) {
  return EqualsAsciiUpper(ExtensionOf(path), ".TXT");
}

bool IsIndexFileName(std::string_view name) {
  return EqualsAsciiUpper(name, "MSTEXT.HTM");
}

std::string_view ShownNameOf(std::string_view entry_path) {
  const std::size_t separator = entry_path.find_last_of(kSeparator);
  return separator == std::string_view::npos ? entry_path : entry_path.substr(separator + 1);
}

}  // namespace brenfold
