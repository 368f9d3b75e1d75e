// The postings builder's lists by their words: a flat table probed in place, a short word's
// bytes in its entry and a longer one's in one block shared by all, so that looking a word
// up makes no string and follows few pointers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "indexing/full_text/index_postings.h"

namespace brenfold::full_text {

class WordLists {
 public:
  static constexpr std::size_t kShortWord = 16;
  struct Entry {
    char short_word[kShortWord];
    std::uint32_t offset;  // of a longer word's bytes in the block
    std::uint32_t size;
    PostingList list;
  };

  // The word's entry, and whether it is new (then its list is empty).
  Entry& Find(std::string_view word, bool& added);
  // Null where the word has no entry.
  Entry* Lookup(std::string_view word);
  std::string_view Word(const Entry& entry) const {
    return entry.size <= kShortWord ? std::string_view(entry.short_word, entry.size)
                                    : std::string_view(words_).substr(entry.offset, entry.size);
  }
  std::vector<Entry>& entries() { return entries_; }
  bool empty() const { return entries_.empty(); }
  // No entries; the table keeps its size for the words to come.
  void clear();

 private:
  struct Slot {
    std::uint32_t hash;
    std::uint32_t entry;  // its index + 1; 0 where the slot is free
  };
  std::size_t Probe(std::string_view word, std::uint32_t hash) const;
  void Grow();

  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::string words_;
};

}  // namespace brenfold::full_text
