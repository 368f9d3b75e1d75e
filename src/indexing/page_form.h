// A form of index page: the lines it opens with, its head, the lines of each entry and its
// tail. MakeIndexFile writes any form the same way (make_index_file.h); a form knows only
// its own lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "indexing/found_list.h"
#include "indexing/indexing_context.h"
#include "indexing/link_base.h"
#include "indexing/page_output.h"
#include "indexing/page_text.h"
#include "platform/file_system.h"

namespace brenfold {

struct PreviewCopy;
struct RecordedPreview;

// What every line of one page is made from, on whichever thread makes it.
struct PageRun {
  const IndexingContext& context;
  const FoundList& found;
  const LinkBase& link_base;
  // The text folder's path, as the run was given it.
  std::string_view text_folder = {};
  // The directory of the run's full-text index (full_text_index.h), for the searchable
  // page that searches it; empty without one.
  std::string_view full_text_directory = {};
};

// One entry of the found list, looked up, as a form writes it.
struct PageEntry {
  std::size_t index;                               // in the found list
  std::string_view path;                           // its entry path, as shown
  std::string_view reach_path;                     // the path its link follows (FoundList)
  const std::string& source_path;                  // the text folder's path with that
  const std::optional<platform::EntryInfo>& info;  // none when it could not be looked up
  // The entry opened for its preview, where it has one and is a regular file that opened.
  platform::ReadableFile* file = nullptr;
  // Where the run lists its entries (brenfold-cli --list): the copy its preview goes to.
  PreviewCopy* preview_copy = nullptr;
  // Where the run keeps a record (brenfold-cli --update): the preview kept from the last
  // run, to write instead of `file`, or where the preview read now goes.
  RecordedPreview* recorded = nullptr;
};

// A form is made for one run (PageRun) and then only read: its entries are written on
// several threads at once.
class IndexPageForm {
 public:
  virtual ~IndexPageForm() = default;
  // The lines before the one that declares the page's character set.
  virtual void WriteOpening(PageOutput& page) const = 0;
  // The rest of the head, and all that stands before the first entry.
  virtual void WriteHead(const PageText& page_text, PageOutput& page) const = 0;
  // The lines of one entry, with the page text of the thread that writes it. False, with
  // `failure` filled, when its preview could not be read for another reason than its
  // absence; the lines are written all the same.
  virtual bool WriteEntry(const PageText& page_text, const PageEntry& entry, PageOutput& out,
                          platform::IoError& failure) const = 0;
  virtual void WriteTail(PageOutput& page) const = 0;
};

// Appends the preview of `entry` to `out`, as WriteEntry answers for it: false, with
// `failure` filled, when it could not be read for another reason than its absence.
bool AppendEntryPreview(const IndexingContext& context, const PageText& page_text,
                        const PageEntry& entry, PageOutput& out, platform::IoError& failure);

}  // namespace brenfold
