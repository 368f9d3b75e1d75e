// The searchable page: mstext.htm as one self-contained page whose script shows only the
// rows on screen and filters them as one types, for trees too big for the classic page to
// open quickly. Its entries are those of the classic page (the same links, sizes and
// previews), held as a block of data that the page's script reads:
//
//   FOLDERS TAB ENTRIES                       the first line: how many of each
//   SHOWN TAB ADDRESS                         a line a folder, in order of first use
//   FOLDER TAB SIZE TAB ADDRESS TAB NAME TAB (LINE TAB)*   a line an entry, in list order
//
// FOLDER is the folder's number, empty when it is the entry before's; ADDRESS of an entry
// is the link address of its name, empty when it reads the same as NAME; the preview's
// lines each end in a tab. Fields are page text as the classic page writes it (entities
// and numeric references), with every control character a numeric reference too, so that
// tabs and line ends are the data's own; no field holds '<', so no data can end the
// element that holds it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "indexing/page_form.h"

namespace brenfold {

// Numbers the folders of the run's found list, for its data block.
std::unique_ptr<IndexPageForm> SearchablePageForm(const PageRun& run);

namespace searchable_page {

// Page text (as PageText makes it, and "<br>" after each preview line) as a field of the
// data: control characters become numeric references, each "<br>" a tab.
void AppendField(std::string& out, std::string_view page_text);

// The Content-Security-Policy of the page: its own script and style, nothing else.
std::string ContentSecurityPolicy();

// Standard base64 of bytes given as hexadecimal digits (as CMake prints a digest).
std::string Base64OfHex(std::string_view hex);

}  // namespace searchable_page

}  // namespace brenfold
