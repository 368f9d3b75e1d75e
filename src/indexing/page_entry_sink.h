// What a page run hands on of its entries besides the page (brenfold-cli --list): each entry
// as the page's writer made it, on whichever thread made it, then, on the page's own thread,
// how far the page holds them in order.
#pragma once

#include <cstddef>

#include "indexing/page_form.h"
#include "indexing/page_text.h"
#include "indexing/tapped_probe.h"

namespace brenfold {

class PageEntrySink {
 public:
  virtual ~PageEntrySink() = default;
  // Entry `entry.index` made for the page with `page_text`; `start`: what its preview read
  // of the file, none where it read none. An entry made once more replaces what it gave.
  virtual void EntryMade(const PageText& page_text, const PageEntry& entry,
                         const FileStart* start) = 0;
  // The entries before `count` are in the page.
  virtual void EntriesWritten(std::size_t count) = 0;
};

}  // namespace brenfold
