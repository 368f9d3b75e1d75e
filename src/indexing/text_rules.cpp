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

std::string AsciiUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool HasWantedExtension(std::string_view path) {
  const std::string extension = AsciiUpper(ExtensionOf(path));
  return extension == ".TXT" || extension == ".HTM" || extension == ".HTML" || extension == ".MHT";
}

bool HasTextExtension(std::string_view path) {
  return AsciiUpper(ExtensionOf(path)) == ".TXT";
}

bool IsIndexFileName(std::string_view name) {
  return AsciiUpper(name) == "MSTEXT.HTM";
}

std::string_view ShownNameOf(std::string_view entry_path) {
  const std::size_t separator = entry_path.find_last_of(kSeparator);
  return separator == std::string_view::npos ? entry_path : entry_path.substr(separator + 1);
}

}  // namespace brenfold
