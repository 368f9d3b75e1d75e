// What a page run hands on of its entries besides the page (brenfold-cli --list): each entry
// as the page's writer made it, on whichever thread made it, then, on the page's own thread,
// how far the page holds them in order.
#pragma once

#include <cstddef>

#include "indexing/page_form.h"
#include "indexing/page_text.h"
#include "indexing/preview_copy.h"

namespace brenfold {

class PageEntrySink {
 public:
  virtual ~PageEntrySink() = default;
  // Before the first entry is made: how many the page holds.
  virtual void PageStarted(std::size_t entries) = 0;
  // Entry `entry.index` made for the page with `page_text`; `preview`: a copy of its
  // preview, none where the file could not be read for it. An entry made once more replaces what it
  // gave. Whatever it does is done before the page's thread takes the entry into the page.
  virtual void EntryMade(const PageText& page_text, const PageEntry& entry,
                         const PreviewCopy* preview) = 0;
  // The entries before `count` are in the page.
  virtual void EntriesWritten(std::size_t count) = 0;
};

}  // namespace brenfold
