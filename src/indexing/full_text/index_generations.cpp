/*
 * Writes the list of generations as lines of text and reads it back strictly: whatever departs
 * from the expected shape gives an empty result, never the part read so far.
 */
#include "indexing/full_text/index_generations.h"

#include <charconv>

namespace brenfold::full_text {

namespace {

constexpr std::string_view kHeading = "brenfold-full-text-generations\t1";

bool NextLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;  // a whole file ends its lines
  line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return true;
}

bool ParseNumber(std::string_view text, std::uint64_t& value) {
  // from_chars stops at the first character that is no digit, so "12x" is refused by the check of
  // `end`, and a number past 64 bits by `error`.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::vector<Generation> ParseGenerations(std::string_view text) {
  std::vector<Generation> generations;
  std::string_view line;
  if (!NextLine(text, line) || line != kHeading) return {};
  while (NextLine(text, line)) {
    const std::size_t tab = line.find('\t');
    Generation generation;
    std::uint64_t count = 0;
    if (tab == std::string_view::npos || !ParseNumber(line.substr(0, tab), generation.number) ||
        !ParseNumber(line.substr(tab + 1), count)) {
      return {};
    }
    // A count above the names that follow fails at the first line that is not one; a count too low
    // leaves a name where a line with a tab is due.
    for (std::uint64_t i = 0; i < count; ++i) {
      if (!NextLine(text, line) || !IsShardFileName(line)) return {};
      generation.shard_files.emplace_back(line);
    }
    generations.push_back(std::move(generation));
  }
  // NextLine leaves an unfinished last line in `text`, so a file cut off within a line is refused
  // here.
  if (!text.empty()) return {};
  return generations;
}

std::string GenerationsText(const std::vector<Generation>& generations) {
  std::string text(kHeading);
  text += '\n';
  for (const Generation& generation : generations) {
    text += std::to_string(generation.number) + '\t' +
            std::to_string(generation.shard_files.size()) + '\n';
    for (const std::string& name : generation.shard_files) text += name + '\n';
  }
  return text;
}

bool IsShardFileName(std::string_view name) {
  if (name.size() != 35 || name.substr(32) != ".js") return false;
  for (const char c : name.substr(0, 32)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace brenfold::full_text
