// The entries of a page made in chunks on worker threads and taken in order by the page's
// own thread, which writes each into the page as it takes it: the page is the one a single
// thread writes, whatever the number. Where no worker is there to make a chunk (one thread
// asked for, or none could start), the page's thread makes it itself, straight into the
// page, through the same code.
#pragma once

#include <cstddef>
#include <string>

#include "indexing/indexing_context.h"
#include "indexing/page_output.h"
#include "indexing/page_text.h"
#include "indexing/progress.h"
#include "platform/file_system.h"

namespace brenfold {

// Makes the page text of one entry, on whichever thread: each brings its own page text (a
// code page converter keeps state) and its own probe.
class EntryWriter {
 public:
  virtual ~EntryWriter() = default;
  // Writes entry `index` into `out`, with `source_path` set to the path it is read by; false,
  // with `failure` filled, when it could not be looked up or read.
  virtual bool Write(const PageText& page_text, platform::EntryProbe& probe, std::size_t index,
                     std::string& source_path, PageOutput& out,
                     platform::IoError& failure) const = 0;
};

// Writes entries 0 to `count` - 1 by `writer` into `page`, in order, on the context's threads
// as the open files allow; `page_text` and `probe` are those of the caller's thread, which
// hears `progress` and `gaps`. An entry that could not be read is told to `gaps` in order.
// One that failed for want of open files or memory is taken back and written once more while
// no other thread's step holds files; failing then too, it throws RunFailure. What a thread
// lets out reaches the caller. Ends early once a write to the page has failed.
void WriteInOrderedChunks(const IndexingContext& context, std::size_t count,
                          const EntryWriter& writer, const PageText& page_text,
                          platform::EntryProbe& probe, PageFile& page, IndexProgress* progress,
                          IndexGaps* gaps);

}  // namespace brenfold
