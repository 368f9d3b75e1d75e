// The text preview under each .TXT entry: of a file already open, or of a path alone.
#pragma once

#include <optional>
#include <string>

#include "indexing/indexing_context.h"
#include "indexing/page_output.h"
#include "indexing/page_text.h"
#include "platform/file_system.h"

namespace brenfold {

// Appends the preview of an open file to `out`, a piece at a time, as it is read (a line has
// no length limit); on a read error takes back what it appended and answers false (`error`
// tells why). It ends early, keeping what it appended, when `out` stops. brenfold reads the
// text in the character set that its first block shows (indexing/file_encoding.h), whose
// name `charset` receives when given (FileEncoding::charset; untouched for brenfold-legacy
// and an empty file).
bool AppendPreview(const IndexingContext& context, const PageText& page_text,
                   platform::ReadableFile& file, PageOutput& out,
                   platform::IoError* error = nullptr, std::string* charset = nullptr);

// At most four lines of the file's beginning, each followed by "<br>", as page text; empty
// when nothing is taken and on every failure.
std::string GetPreviewText(const IndexingContext& context, const std::string& path);

}  // namespace brenfold
