// The index page writer: mstext.htm in the output folder, in one of its forms, with a link,
// the size and the preview of every entry of the found list.
#pragma once

#include <string>

#include "indexing/found_list.h"
#include "indexing/indexing_context.h"
#include "indexing/progress.h"
#include "platform/file_system.h"

namespace brenfold {

// The page a run writes: the classic one, the searchable one (brenfold-cli --searchable),
// or the searchable one that also searches the whole text (brenfold-cli --full-text).
enum class PageForm { kClassic, kSearchable, kFullText };

// Writes `output_folder`/mstext.htm for the found list, in `form`. The new page takes the
// place of the old one only once it is complete, so a failure leaves the old page as it
// was. False when any file operation failed; `error`, when given, receives the system's
// wording. An entry that cannot be looked up or previewed shows as if it were not there, and
// `gaps` hears of it; one that fails for want of open files or memory is tried again, and
// throws RunFailure (no page committed) if it fails once more.
// With more than one thread, entries are looked up and previewed on all of them at once,
// and the page is the same as one thread writes. The full-text page names the index's
// shards by `full_text_directory` (full_text_index.h).
bool MakeIndexFile(const IndexingContext& context, const FoundList& found,
                   const std::string& text_folder, const std::string& output_folder, PageForm form,
                   platform::IoError* error = nullptr, IndexProgress* progress = nullptr,
                   IndexGaps* gaps = nullptr, std::string_view full_text_directory = {});

}  // namespace brenfold
