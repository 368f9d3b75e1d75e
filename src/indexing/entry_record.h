// An entry of the page as data, for the lists (brenfold-cli --list): its path as UTF-8
// text, what was looked up of it, and its preview's lines decoded, in the lists' bound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "indexing/indexing_context.h"
#include "indexing/page_form.h"
#include "indexing/page_text.h"
#include "indexing/preview_copy.h"

namespace brenfold {

struct EntryRecord {
  // Below the text folder, '/' between names, each name as the page reads it.
  std::string path;
  // The path's own bytes where they are not `path` (a POSIX name that is not UTF-8), each
  // byte that is not part of a UTF-8 character as \xHH and '\' as \\; none elsewhere.
  std::optional<std::string> raw;
  std::string name;                                 // the path's last name
  std::string folder;                               // the path before it, empty at the text folder
  std::optional<std::uint64_t> size;                // of a file that was looked up
  std::optional<std::int64_t> modified_ns;          // since 1970 UTC, where the system says
  std::optional<std::vector<std::string>> preview;  // of a text file read, in the bound
  bool truncated = false;                           // the preview was cut
  std::optional<std::string> encoding;              // what its text was read in
  // The path's own bytes, '/' between names: what `raw` escapes, and what the record's
  // identity is the digest of, so that it stays the same from run to run.
  std::string own_path;
};

// The record of `entry`, written into the page by `page_text`; `preview`: a copy of the
// page's preview of it, none where the file could not be read for it.
EntryRecord MakeEntryRecord(const IndexingContext& context, const PageText& page_text,
                            const PageEntry& entry, const PreviewCopy* preview);

// The preview's decoded lines kept in kDataPreviewCharacters: a line that goes past the
// bound is cut there and ends in "…", and no line after it is kept. True when one was cut.
bool BoundPreviewLines(std::vector<std::string>& lines);

}  // namespace brenfold
