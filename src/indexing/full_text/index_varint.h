// The full-text index's numbers: unsigned, seven bits a byte, low bits first, the high bit
// set on every byte but the last (as LEB128), so that small gaps take one byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brenfold::full_text {

inline void AppendVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

// False, with `pos` unmoved, where the data ends inside the number or it passes 64 bits.
inline bool ReadVarint(std::string_view data, std::size_t& pos, std::uint64_t& value) {
  std::uint64_t result = 0;
  for (std::size_t at = pos, shift = 0; at < data.size() && shift < 64; ++at, shift += 7) {
    const auto byte = static_cast<unsigned char>(data[at]);
    result |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) {
      pos = at + 1;
      value = result;
      return true;
    }
  }
  return false;
}

}  // namespace brenfold::full_text
