// The order of one folder's entries: the user's locale collation with letter case
// ignored; accents, width and kana type count, and digits compare one at a time. ICU on
// POSIX, CompareStringEx with NORM_IGNORECASE on Windows (platform/collation_*.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brenfold {

class Collation {
 public:
  // The user's locale (platform/system_locale.h).
  static Collation FromEnvironment();
  // A locale name such as "ja_JP.UTF-8", "de_DE@euro" or "ja-JP"; the character set and
  // modifier are left aside. C, POSIX and the empty name give the root collation.
  static Collation ForLocale(std::string_view locale);
  ~Collation();
  Collation(Collation&&) noexcept;
  Collation& operator=(Collation&&) noexcept;

  // The same collation, for another thread: one collation is used by one thread at a time.
  Collation Clone() const;

  // Names are UTF-8; bytes that are not valid UTF-8 compare as U+FFFD.
  int Compare(std::string_view a, std::string_view b) const;
  // The positions of `names` in ascending order, as Compare orders them; names that
  // compare equal keep their order. Each name costs one sort key, made once, and the
  // sort compares keys as bytes.
  std::vector<std::uint32_t> Order(const std::vector<std::string_view>& names) const;
  // The same for `count` names that `name_at` gives by position, on up to `threads`
  // threads at once (each with a collation of its own) where the names are many enough to
  // share out; the order is the same on any number. `name_at` is called from all of them.
  using NameAt = std::function<std::string_view(std::size_t)>;
  std::vector<std::uint32_t> Order(std::size_t count, const NameAt& name_at,
                                   unsigned threads) const;
  // Sorts ascending by what follows the first `skip` bytes, which all names share.
  void Sort(std::vector<std::string>& names, std::size_t skip = 0) const;

 private:
  // The sort keys of a run of names, made by the platform's part: key i ends at ends[i] in
  // `bytes` and begins where key i - 1 ends. Keys compare as bytes.
  struct SortKeys {
    std::string bytes;
    std::vector<std::uint32_t> ends;
    // Equal keys do not make equal names: the comparison tells them apart.
    bool ties_compared = false;
    // The keys may not order as the comparison does: the order is checked.
    bool check = false;
  };
  void MakeSortKeys(const NameAt& name_at, std::size_t begin, std::size_t end,
                    SortKeys& keys) const;

  struct Collator;
  explicit Collation(std::unique_ptr<Collator> collator);
  std::unique_ptr<Collator> collator_;
};

}  // namespace brenfold
