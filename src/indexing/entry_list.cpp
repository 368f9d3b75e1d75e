/*
 * Each entry's record becomes text in its own slot of `made_`, and the slots go to the output from
 * the lowest index up. PageStarted has to size the slots before EntryMade fills them, and
 * EntriesWritten must not count an entry whose slot is still unfilled, since its empty text would
 * be handed on for good.
 */
#include "indexing/entry_list.h"

#include <utility>

#include "indexing/entry_record.h"

namespace brenfold {

EntryList::EntryList(const IndexingContext& context, ListFormat format, ListOutput& output)
    : context_(context), format_(format), output_(output) {
  const std::string_view header = ListHeader(format);
  if (!header.empty()) output_.Append(header);
}

void EntryList::PageStarted(std::size_t entries) {
  made_.assign(entries, std::string());
  handed_on_ = 0;
}

void EntryList::EntryMade(const PageText& page_text, const PageEntry& entry,
                          const PreviewCopy* preview) {
  const EntryRecord record = MakeEntryRecord(context_, page_text, entry, preview);
  std::string& text = made_[entry.index];
  text.clear();
  // About what a record takes, so that it is not grown a piece at a time.
  std::size_t preview_bytes = 0;
  if (record.preview) {
    for (const std::string& line : *record.preview) preview_bytes += line.size() + 4;
  }
  text.reserve(320 + 2 * record.path.size() + preview_bytes);
  AppendListRecord(text, format_, record);
}

void EntryList::EntriesWritten(std::size_t count) {
  // `count` is a running total: after a call with 3, one with 5 hands on slots 3 and 4.
  for (; handed_on_ < count && handed_on_ < made_.size(); ++handed_on_) {
    std::string& text = made_[handed_on_];
    output_.Append(text);
    // The swap gives the buffer back, where clear() would keep its capacity.
    std::string().swap(text);
  }
}

}  // namespace brenfold
