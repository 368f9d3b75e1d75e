// The preview of a file that is already open, for the page writer, which has looked the
// file up for its size already.
#pragma once

#include <string>

#include "indexing/page_text.h"
#include "platform/file_system.h"

namespace brenfold {

// Appends the preview of an open file to `out`; on a read error appends nothing and
// answers false.
bool AppendPreview(const PageText& page_text, LineEnd line_end, platform::ReadableFile& file,
                   std::string& out);

}  // namespace brenfold
