// The found list: the entry paths of one run, in order. A tree of a million files finds
// that many paths, so they are held in large blocks of bytes with a small reference to
// each, instead of one string apiece (which costs twice the path and more).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brenfold {

class FoundList {
 public:
  FoundList() = default;
  FoundList(FoundList&&) noexcept = default;
  FoundList& operator=(FoundList&&) noexcept = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The bytes of all entry paths together.
  std::uint64_t bytes() const { return bytes_; }

  std::string_view operator[](std::size_t index) const;
  // The path by which the entry is reached: its entry path but where a name on it is not
  // the entry's own (a code page that cannot spell it gives '?' or a look-alike), which is
  // reached by its short name instead. The page links and reads the entry by it.
  std::string_view ReachPath(std::size_t index) const;
  void push_back(std::string_view entry_path);
  // One entry put together from two parts, as the scan makes them (prefix and name).
  void push_back(std::string_view prefix, std::string_view name);
  // The same for an entry reached by `reach_prefix` and `reach_name`, which differ from its
  // prefix and name where these are not its own.
  void push_back(std::string_view prefix, std::string_view name, std::string_view reach_prefix,
                 std::string_view reach_name);
  void clear() { *this = FoundList(); }

  class const_iterator {
   public:
    // Forward only: a step or a distance costs nothing, but there is no way back.
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator() = default;
    const_iterator(const FoundList* list, std::size_t index) : list_(list), index_(index) {}
    std::string_view operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    const_iterator& operator+=(difference_type n) {
      index_ += static_cast<std::size_t>(n);
      return *this;
    }
    difference_type operator-(const const_iterator& other) const {
      return static_cast<difference_type>(index_) - static_cast<difference_type>(other.index_);
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const FoundList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

 private:
  // An entry never straddles two blocks; one longer than a block gets a block of its own.
  static constexpr std::size_t kBlockBytes = 1 << 20;
  static constexpr std::size_t kRefsPerPage = 1 << 14;
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;
  };
  // Where an entry begins; it ends where the next one of its block begins, or at the
  // block's end.
  struct Ref {
    std::uint32_t block;
    std::uint32_t offset;
  };
  char* Reserve(std::size_t size);

  std::vector<Block> blocks_;
  // In pages of a fixed size, so that growing never copies them all.
  std::vector<std::unique_ptr<Ref[]>> refs_;
  std::size_t size_ = 0;
  std::uint64_t bytes_ = 0;
  // The few entries reached by another path than their entry path, in ascending order, and
  // those paths.
  std::vector<std::size_t> reached_otherwise_;
  std::unique_ptr<FoundList> reach_paths_;
};

}  // namespace brenfold
