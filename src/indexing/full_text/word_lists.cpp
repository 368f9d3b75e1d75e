/*
 * Maps words to their entries by open addressing with linear probing, in a table whose size is a
 * power of two. A slot holds only a hash and an entry number, so growth moves slots while the
 * entries keep the order they were added in. A reference from Find or Lookup lasts until the next
 * Find of a new word, which may reallocate the entries.
 */
#include "indexing/full_text/word_lists.h"

#include <algorithm>

namespace brenfold::full_text {

namespace {

// FNV-1a, folded a word at a time: words are short, and this spreads them well enough
// for a table at most half full.
std::uint32_t HashOf(std::string_view word) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char byte : word) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3u;
  }
  return static_cast<std::uint32_t>(hash ^ hash >> 32);
}

}  // namespace

// Needs a table with at least one free slot, or the loop would not end for a word it lacks; Find's
// growth at half full keeps one free.
std::size_t WordLists::Probe(std::string_view word, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == 0) return at;
    if (slot.hash == hash && Word(entries_[slot.entry - 1]) == word) return at;
  }
}

void WordLists::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{0, 0});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].entry != 0) at = (at + 1) & mask;
    // The stored hash is enough to place the slot again: the old table's words all differ, so none
    // is compared.
    slots_[at] = slot;
  }
}

WordLists::Entry& WordLists::Find(std::string_view word, bool& added) {
  // Growth comes before the probe, as it would leave the slot reference dangling. With 512 words
  // held, 513 * 2 = 1026 passes 1024 slots and the table doubles, even where the word is already
  // there.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const std::uint32_t hash = HashOf(word);
  Slot& slot = slots_[Probe(word, hash)];
  added = slot.entry == 0;
  if (added) {
    Entry& entry = entries_.emplace_back();
    entry.size = static_cast<std::uint32_t>(word.size());
    if (word.size() <= kShortWord) {
      std::copy(word.begin(), word.end(), entry.short_word);
    } else {
      entry.offset = static_cast<std::uint32_t>(words_.size());
      words_ += word;
    }
    slot = Slot{hash, static_cast<std::uint32_t>(entries_.size())};
  }
  return entries_[slot.entry - 1];
}

WordLists::Entry* WordLists::Lookup(std::string_view word) {
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[Probe(word, HashOf(word))];
  return slot.entry == 0 ? nullptr : &entries_[slot.entry - 1];
}

void WordLists::clear() {
  // Slots point into the entries by number, so both must be emptied together.
  std::fill(slots_.begin(), slots_.end(), Slot{0, 0});
  std::vector<Entry>().swap(entries_);  // its lists held memory the next words need not
  words_.clear();
}

}  // namespace brenfold::full_text
