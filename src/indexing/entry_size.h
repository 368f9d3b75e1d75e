// The size an entry prints: the low 32 bits of its length read as signed, as the page has
// always printed it (3 GiB prints negative, 4 GiB prints 0); 0 for a folder or no entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace brenfold {

std::int32_t PrintedSize(const std::optional<platform::EntryInfo>& info);
// The printed size in decimal.
void AppendPrintedSize(std::string& out, const std::optional<platform::EntryInfo>& info);

// The printed size of the entry at `path`, looked up as an entry: it is never opened.
std::int32_t GetFileSizeOf(platform::FileSystem& file_system, const std::string& path);

}  // namespace brenfold
