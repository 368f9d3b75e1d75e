// Which shards each of the last runs of the full-text index wrote, kept beside them in a
// file whose name no shard can have: a run removes the shards of runs before the one it
// replaces only, so that a page opened before it still finds its own.
//
//   brenfold-full-text-generations TAB 1
//   GENERATION TAB COUNT               then COUNT lines, each a shard's file name
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brenfold::full_text {

// A shard's is 32 hexadecimal digits and ".js".
inline constexpr std::string_view kGenerationsFileName = "generations";

struct Generation {
  std::uint64_t number = 0;
  std::vector<std::string> shard_files;
};

// The newest first; none where `text` is no such file (it is then as if there were none).
std::vector<Generation> ParseGenerations(std::string_view text);
std::string GenerationsText(const std::vector<Generation>& generations);

// A name the index gives its shards' files.
bool IsShardFileName(std::string_view name);

}  // namespace brenfold::full_text
