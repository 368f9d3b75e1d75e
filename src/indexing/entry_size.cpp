/*
 * Turns an entry's length into the signed 32-bit number that the page prints, from info at hand or
 * from a fresh lookup.
 */
#include "indexing/entry_size.h"

namespace brenfold {

std::int32_t PrintedSize(const std::optional<platform::EntryInfo>& info) {
  if (!info || info->kind == platform::EntryKind::kFolder) return 0;
  // The unsigned step drops the high bits first: 3221225472 becomes -1073741824.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(info->size));
}

void AppendPrintedSize(std::string& out, const std::optional<platform::EntryInfo>& info) {
  out += std::to_string(PrintedSize(info));
}

std::int32_t GetFileSizeOf(platform::FileSystem& file_system, const std::string& path) {
  return PrintedSize(file_system.StartProbe()->Stat(path));
}

}  // namespace brenfold
