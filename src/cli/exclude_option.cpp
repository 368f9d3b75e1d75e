/*
 * Builds the exclude patterns from the command line's sources, one after another, because a later
 * pattern can take back what an earlier one left out. Text given directly is turned into UTF-8 and
 * added as one line; a file is read whole into memory, then cut into lines. The first failure ends
 * it all with null and an error text, so no partial set gets out.
 */
#include "cli/exclude_option.h"

#include <array>
#include <memory>
#include <optional>

#include "platform/name_text.h"

namespace brenfold::cli {

namespace {

// The whole file; nothing, with `error` telling why, when it cannot be read.
std::optional<std::string> ReadWholeFile(platform::FileSystem& file_system, const std::string& path,
                                         std::string* error) {
  const std::unique_ptr<platform::EntryProbe> probe = file_system.StartProbe();
  platform::IoError failure;
  const std::optional<platform::EntryInfo> info = probe->Stat(path, &failure);
  std::unique_ptr<platform::ReadableFile> file;
  if (info && info->kind != platform::EntryKind::kFile) failure.reason = "not a file";
  if (info && info->kind == platform::EntryKind::kFile) {
    file = probe->OpenKnownRegularFile(path, &failure);
  }
  std::string text;
  std::array<char, 64 * 1024> buffer;
  while (file) {
    const std::optional<std::size_t> count = file->Read(buffer.data(), buffer.size(), &failure);
    // Dropping the file marks a failed read, so the one test after the loop covers a failed Stat,
    // open and read alike. An empty file keeps its handle and gives empty text, not a failure.
    if (!count) file.reset();
    if (!count || *count == 0) break;
    text.append(buffer.data(), *count);
  }
  if (!file) {
    error->assign("cannot read ").append(path).append(": ").append(failure.reason);
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::unique_ptr<ExcludePatterns> ReadExcludePatterns(const std::vector<ExcludeSource>& sources,
                                                     PatternNames names,
                                                     platform::FileSystem& file_system,
                                                     std::string* error) {
  auto patterns = std::make_unique<ExcludePatterns>(names);
  for (const ExcludeSource& source : sources) {
    if (!source.from_file) {
      std::string pattern = NameToUtf8(names.code_page, source.text, '/');
      // On the command line a pattern is never a comment, nor nothing at all.
      if (pattern.empty()) {
        *error = "bad pattern \"\": it names nothing";
        return nullptr;
      }
      // Escaped, "#notes" goes in as "\#notes" and is matched as a name instead of being skipped
      // as a comment.
      if (pattern.front() == '#') pattern.insert(0, "\\");
      if (!patterns->AddLine(pattern, error)) return nullptr;
      continue;
    }
    std::optional<std::string> text = ReadWholeFile(file_system, source.text, error);
    if (!text) return nullptr;
    std::string_view rest = *text;
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    for (std::size_t line_number = 1; !rest.empty(); ++line_number) {
      // Without a final LF, find gives npos and the minimum makes the rest the last line.
      // "a\r\n\nb" gives "a", an empty line and "b"; the empty one still counts for the line
      // number.
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      std::string_view line = rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (!patterns->AddLine(line, error)) {
        error->insert(0, source.text + ":" + std::to_string(line_number) + ": ");
        return nullptr;
      }
    }
  }
  return patterns;
}

}  // namespace brenfold::cli
