// The order of one folder's entries: the user's locale collation with letter case
// ignored; accents, width and kana type count, and digits compare one at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brenfold {

class Collation {
 public:
  // The locale that LC_ALL, LC_COLLATE or LANG names, the first one set; C and POSIX
  // give the root collation.
  static Collation FromEnvironment();
  // A POSIX locale name such as "ja_JP.UTF-8" or "de_DE@euro".
  static Collation ForLocale(std::string_view posix_locale);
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
  std::string Folded(std::string_view name) const;
  int CompareFolded(std::string_view a, std::string_view b) const;
  std::unique_ptr<Collator> collator_;
};

}  // namespace brenfold
