// The order of one folder's entries: the user's locale collation with letter case
// ignored; accents, width and kana type count, and digits compare one at a time. ICU on
// POSIX, CompareStringEx with NORM_IGNORECASE on Windows (platform/collation_*.cpp).
#pragma once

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

  // Names are UTF-8; bytes that are not valid UTF-8 compare as U+FFFD.
  int Compare(std::string_view a, std::string_view b) const;
  // Sorts ascending by what follows the first `skip` bytes, which all names share;
  // entries that compare equal end in no particular order.
  void Sort(std::vector<std::string>& names, std::size_t skip = 0) const;

 private:
  struct Collator;
  explicit Collation(std::unique_ptr<Collator> collator);
  std::unique_ptr<Collator> collator_;
};

}  // namespace brenfold
