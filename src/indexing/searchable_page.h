// The searchable page: mstext.htm as one self-contained page whose script shows only the
// rows on screen and filters them as one types, for trees too big for the classic page to
// open quickly. Its entries are those of the classic page (the same links and previews,
// the previews cut at kDataPreviewCharacters), held as data that the page's script reads,
// in elements that each stay well below the longest string a browser holds: first the
// folders (#folders),
//
//   FOLDERS TAB ENTRIES TAB PER_BLOCK        the first line: how many of each
//   SHOWN TAB ADDRESS                         a line a folder, in order of first use
//
// then blocks (.entries) of PER_BLOCK entries each, the last of what is left, a line an
// entry in list order:
//
//   FOLDER TAB SIZE TAB MODIFIED TAB ADDRESS TAB NAME TAB (LINE TAB)*
//
// then the entries' ranks (#ranks): RANK (SPACE RANK)* a line for each block's entries, in
// list order. FOLDER is the folder's number, empty when it is the entry before's in the
// same block; SIZE the entry's length in bytes and MODIFIED when it was last written
// (seconds since 1970 UTC, '-' before those before it), each empty when unknown; RANK its
// place in the order of names (NameRanks). Numbers are in base 36 (digits 0-9a-z). ADDRESS
// of an entry is the link address of its name, empty when it reads the same as NAME; the
// preview's lines each end in a tab. Fields are page text as the classic page writes it (entities
// and numeric references), with every control character a numeric reference too, so that
// tabs and line ends are the data's own; no field holds '<', so no data can end the
// element that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "indexing/page_form.h"

namespace brenfold {

// Numbers the folders of the run's found list, for its data block.
std::unique_ptr<IndexPageForm> SearchablePageForm(const PageRun& run);

namespace searchable_page {

// Entries a block of the data holds. A block holds at most this many previews, names and
// addresses, each bounded, so well below the 2^29 characters of a browser's longest string.
inline constexpr std::size_t kEntriesPerBlock = 8192;

// A number of the data: base 36, digits 0-9a-z.
void AppendNumber(std::string& out, std::uint64_t number);

// Page text (as PageText makes it, and "<br>" after each preview line) as a field of the
// data: control characters become numeric references, each "<br>" a tab.
void AppendField(std::string& out, std::string_view page_text);

// The Content-Security-Policy of the page: its own script and style, nothing else; with a
// full-text index also its search script, the index's shard scripts beside the page and
// the search's worker, made from a Blob.
std::string ContentSecurityPolicy(bool full_text = false);

// Standard base64 of bytes given as hexadecimal digits (as CMake prints a digest).
std::string Base64OfHex(std::string_view hex);

}  // namespace searchable_page

}  // namespace brenfold
