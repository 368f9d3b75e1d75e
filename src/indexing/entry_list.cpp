#include "indexing/entry_list.h"

#include <utility>

#include "indexing/entry_record.h"

namespace brenfold {

EntryList::EntryList(const IndexingContext& context, ListFormat format, ListOutput& output)
    : context_(context), format_(format), output_(output) {
  const std::string_view header = ListHeader(format);
  if (!header.empty()) output_.Append(header);
}

void EntryList::EntryMade(const PageText& page_text, const PageEntry& entry,
                          const FileStart* start) {
  std::string text;
  AppendListRecord(text, format_, MakeEntryRecord(context_, page_text, entry, start));
  const std::lock_guard lock(mutex_);
  made_[entry.index] = std::move(text);
}

void EntryList::EntriesWritten(std::size_t count) {
  for (; handed_on_ < count; ++handed_on_) {
    std::string text;
    {
      const std::lock_guard lock(mutex_);
      const auto made = made_.find(handed_on_);
      if (made == made_.end()) continue;
      text = std::move(made->second);
      made_.erase(made);
    }
    output_.Append(text);
  }
}

}  // namespace brenfold
