#include "indexing/link_base.h"

#include <vector>

#include "indexing/indexing_context.h"
#include "indexing/text_rules.h"

namespace brenfold {

namespace {

bool IsWindows(const platform::PathRules& rules) {
  return rules.separator == '\\';
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(const platform::PathRules& rules, std::string_view a, std::string_view b) {
  if (!IsWindows(rules)) return a == b;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A second byte of a double-byte character is compared as it is.
    if (rules.lead_bytes[static_cast<unsigned char>(a[i])] && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
      return false;
    }
  }
  return true;
}

// A path's root ("/", "C:", "\\server\share") and the names after it, found character by
// character.
struct SplitPath {
  std::string_view root;
  std::vector<std::string_view> names;
};

std::vector<std::string_view> NamesOf(const platform::PathRules& rules, std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos <= path.size();) {
    if (pos == path.size() || path[pos] == rules.separator) {
      if (pos > start) names.push_back(path.substr(start, pos - start));
      start = ++pos;
    } else if (rules.lead_bytes[static_cast<unsigned char>(path[pos])] && pos + 1 < path.size()) {
      pos += 2;
    } else {
      ++pos;
    }
  }
  return names;
}

SplitPath Split(const platform::PathRules& rules, std::string_view path) {
  SplitPath split;
  std::size_t root_end = 0;
  if (IsWindows(rules) && path.starts_with("\\\\")) {
    // A share: \\server\share; its two names belong to the root.
    const std::vector<std::string_view> names = NamesOf(rules, path);
    root_end = path.size();
    if (names.size() > 2) root_end = static_cast<std::size_t>(names[2].data() - path.data());
  } else if (IsWindows(rules) && path.size() >= 2 && path[1] == ':') {
    root_end = 2;
  }
  split.root = path.substr(0, root_end);
  split.names = NamesOf(rules, path.substr(root_end));
  return split;
}

}  // namespace

std::optional<std::string> RelativeWay(const platform::PathRules& rules, std::string_view from,
                                       std::string_view to) {
  const SplitPath start = Split(rules, from);
  const SplitPath end = Split(rules, to);
  // The root of a share holds separators of its own, which compare as such.
  std::string start_root(start.root);
  std::string end_root(end.root);
  while (!start_root.empty() && start_root.back() == rules.separator) start_root.pop_back();
  while (!end_root.empty() && end_root.back() == rules.separator) end_root.pop_back();
  if (!SameName(rules, start_root, end_root)) return std::nullopt;
  std::size_t common = 0;
  while (common < start.names.size() && common < end.names.size() &&
         SameName(rules, start.names[common], end.names[common])) {
    ++common;
  }
  std::string way;
  for (std::size_t i = common; i < start.names.size(); ++i) {
    if (!way.empty()) way += rules.separator;
    way += "..";
  }
  for (std::size_t i = common; i < end.names.size(); ++i) {
    if (!way.empty()) way += rules.separator;
    way += end.names[i];
  }
  return way;
}

LinkBase LinkBaseFor(const IndexingContext& context, const std::string& text_folder,
                     const std::string& output_folder) {
  if (context.link_base) return {LinkBase::Kind::kGiven, *context.link_base};
  // The folders as the page writer reaches them: an empty text is the root.
  const std::optional<platform::ResolvedFolder> text =
      context.file_system.ResolveFolder(WithTrailingSeparator(context.path_rules, text_folder));
  if (!text) return {};
  const std::optional<platform::ResolvedFolder> output =
      context.file_system.ResolveFolder(WithTrailingSeparator(context.path_rules, output_folder));
  if (!output || output->id == text->id) return {};
  std::optional<std::string> way = RelativeWay(context.path_rules, output->path, text->path);
  if (!way) {
    std::string path = text->path;
    // The entry path brings its own separator; only a drive's root ends in one (C:\).
    if (path.size() == 3 && path[1] == ':' && path[2] == '\\') path.pop_back();
    return {LinkBase::Kind::kFileUrl, std::move(path)};
  }
  // Two folders of one path but not one identity (a mount over a folder): no way to tell.
  if (way->empty()) return {};
  return {LinkBase::Kind::kRelative, std::move(*way)};
}

}  // namespace brenfold
