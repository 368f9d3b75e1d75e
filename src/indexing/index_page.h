// The index page writer: mstext.htm with a link, the size and, for .TXT entries, a short
// preview of every entry of the found list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "indexing/found_list.h"
#include "indexing/indexing_context.h"
#include "indexing/progress.h"

namespace brenfold {

// Writes `output_folder`/mstext.htm for the found list. The new page takes the place of the
// old one only once it is complete, so a failure leaves the old page as it was. False when
// any file operation failed; `error`, when given, receives the system's wording.
// An entry that cannot be looked up or previewed shows as if it were not there, and
// `gaps` hears of it; one that fails for want of open files or memory is tried again, and
// throws RunFailure (no page committed) if it fails once more.
// With more than one thread, entries are looked up and previewed on all of them at once,
// and the page is the same as one thread writes.
bool MakeIndexFile(const IndexingContext& context, const FoundList& found,
                   const std::string& text_folder, const std::string& output_folder,
                   platform::IoError* error = nullptr, IndexProgress* progress = nullptr,
                   IndexGaps* gaps = nullptr);
// The same for a list of strings.
bool MakeIndexFile(const IndexingContext& context, const std::vector<std::string>& found,
                   const std::string& text_folder, const std::string& output_folder,
                   platform::IoError* error = nullptr, IndexProgress* progress = nullptr,
                   IndexGaps* gaps = nullptr);

// The low 32 bits of the entry's length read as signed; 0 for a folder or no entry.
std::int32_t GetFileSizeOf(platform::FileSystem& file_system, const std::string& path);

}  // namespace brenfold
