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
  std::string& text = made_[entry.index];
  text.clear();
  AppendListRecord(text, format_, MakeEntryRecord(context_, page_text, entry, preview));
}

void EntryList::EntriesWritten(std::size_t count) {
  for (; handed_on_ < count && handed_on_ < made_.size(); ++handed_on_) {
    std::string& text = made_[handed_on_];
    output_.Append(text);
    std::string().swap(text);
  }
}

}  // namespace brenfold
