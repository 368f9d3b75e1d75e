/*
 * Copies each path's bytes into the last block and notes only where they begin, so a lookup takes
 * the end from the next reference. Each append gets its room from Reserve; one with a differing
 * reach path also puts that path in a nested list, which ReachPath searches by entry index.
 */
#include "indexing/found_list.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace brenfold {

std::string_view FoundList::operator[](std::size_t index) const {
  const Ref& ref = refs_[index / kRefsPerPage][index % kRefsPerPage];
  const Block& block = blocks_[ref.block];
  std::uint32_t end = block.used;
  // With references {0, 0} and {0, 5}, entry 0 is bytes 0 to 4; if the next entry opened block 1,
  // entry 0 ends at its own block's `used`, short of the unfilled tail.
  if (index + 1 < size_) {
    const Ref& next = refs_[(index + 1) / kRefsPerPage][(index + 1) % kRefsPerPage];
    if (next.block == ref.block) end = next.offset;
  }
  return std::string_view(block.bytes.get() + ref.offset, end - ref.offset);
}

std::string_view FoundList::ReachPath(std::size_t index) const {
  if (reached_otherwise_.empty()) return (*this)[index];
  // Positions match between the two lists: with {3, 8} here, entry 8 has reach path 1.
  const auto place = std::lower_bound(reached_otherwise_.begin(), reached_otherwise_.end(), index);
  if (place == reached_otherwise_.end() || *place != index) return (*this)[index];
  return (*reach_paths_)[static_cast<std::size_t>(place - reached_otherwise_.begin())];
}

char* FoundList::Reserve(std::size_t size) {
  // Checked before anything changes, as offsets and capacities are 32 bits wide.
  if (size > UINT32_MAX) throw std::length_error("entry path too long");
  // A full block is never enlarged, so views into it stay valid as the list grows.
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < size) {
    Block block;
    block.capacity = static_cast<std::uint32_t>(size > kBlockBytes ? size : kBlockBytes);
    block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
    blocks_.push_back(std::move(block));
  }
  if (size_ % kRefsPerPage == 0)
    refs_.push_back(std::make_unique_for_overwrite<Ref[]>(kRefsPerPage));
  Block& block = blocks_.back();
  refs_.back()[size_ % kRefsPerPage] = {static_cast<std::uint32_t>(blocks_.size() - 1), block.used};
  char* place = block.bytes.get() + block.used;
  block.used += static_cast<std::uint32_t>(size);
  ++size_;
  bytes_ += size;
  return place;
}

void FoundList::push_back(std::string_view entry_path) {
  char* place = Reserve(entry_path.size());
  // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
  if (!entry_path.empty()) std::memcpy(place, entry_path.data(), entry_path.size());
}

void FoundList::push_back(std::string_view prefix, std::string_view name) {
  char* place = Reserve(prefix.size() + name.size());
  if (!prefix.empty()) std::memcpy(place, prefix.data(), prefix.size());
  if (!name.empty()) std::memcpy(place + prefix.size(), name.data(), name.size());
}

void FoundList::push_back(std::string_view prefix, std::string_view name,
                          std::string_view reach_prefix, std::string_view reach_name) {
  push_back(prefix, name);
  if (prefix == reach_prefix && name == reach_name) return;
  if (!reach_paths_) reach_paths_ = std::make_unique<FoundList>();
  // The entry is already counted, hence the minus one; appending keeps the indexes ascending for
  // the binary search.
  reached_otherwise_.push_back(size_ - 1);
  reach_paths_->push_back(reach_prefix, reach_name);
}

}  // namespace brenfold
