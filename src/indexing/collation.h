// The order of one folder's entries: the user's locale collation with letter case
// ignored; accents, width and kana type count, and digits compare one at a time, as the
// platform's collator compares (platform/collator.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/collator.h"

namespace brenfold {

class Collation {
 public:
  // The user's locale (platform/system_locale.h).
  static Collation FromEnvironment();
  // A locale name such as "ja_JP.UTF-8", "de_DE@euro" or "ja-JP"; the character set and
  // modifier are left aside. C, POSIX and the empty name give the root collation.
  static Collation ForLocale(std::string_view locale);

  // The same collation, for another thread: one collation is used by one thread at a time.
  Collation Clone() const { return Collation(collator_.Clone()); }
  // The same locale's collation with runs of digits compared as numbers ("2" before
  // "10"), as the searchable page sorts by name.
  Collation WithNumbers() const { return Collation(collator_.Clone(platform::Digits::kAsNumbers)); }

  // Names are UTF-8; bytes that are not valid UTF-8 compare as U+FFFD.
  int Compare(std::string_view a, std::string_view b) const { return collator_.Compare(a, b); }
  // The positions of `names` in ascending order, as Compare orders them; names that
  // compare equal keep their order. Each name costs one sort key, made once, and the
  // sort compares keys as bytes.
  std::vector<std::uint32_t> Order(const std::vector<std::string_view>& names) const;
  // The same for `count` names that `name_at` gives by position, on up to `threads`
  // threads at once (each with a collation of its own) where the names are many enough to
  // share out; the order is the same on any number. `name_at` is called from all of them.
  using NameAt = platform::Collator::NameAt;
  std::vector<std::uint32_t> Order(std::size_t count, const NameAt& name_at,
                                   unsigned threads) const;
  // Sorts ascending by what follows the first `skip` bytes, which all names share.
  void Sort(std::vector<std::string>& names, std::size_t skip = 0) const;

 private:
  explicit Collation(platform::Collator collator) : collator_(std::move(collator)) {}
  platform::Collator collator_;
};

}  // namespace brenfold
