// A page run's entries as a list (indexing/list_formats.h), in the page's order: each made
// into its record's text on the thread that writes it into the page, and handed on in order
// as the page takes them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "indexing/indexing_context.h"
#include "indexing/list_formats.h"
#include "indexing/page_entry_sink.h"

namespace brenfold {

// Where a list's text goes.
class ListOutput {
 public:
  virtual ~ListOutput() = default;
  // The header, then the text of each record in order, each whole.
  virtual void Append(std::string_view text) = 0;
};

class EntryList final : public PageEntrySink {
 public:
  // Hands the format's header to `output` at once.
  EntryList(const IndexingContext& context, ListFormat format, ListOutput& output);

  void PageStarted(std::size_t entries) override;
  void EntryMade(const PageText& page_text, const PageEntry& entry,
                 const PreviewCopy* preview) override;
  void EntriesWritten(std::size_t count) override;

 private:
  const IndexingContext& context_;
  const ListFormat format_;
  ListOutput& output_;
  // Records made and not yet handed on, by their entry's index. Each is made by one thread
  // and taken by the page's thread only once the page holds its entry, which the page's
  // writer orders: no lock, which its threads would meet on at every entry.
  std::vector<std::string> made_;
  std::size_t handed_on_ = 0;  // on the page's thread alone
};

}  // namespace brenfold
