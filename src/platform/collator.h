// The comparison of names in a locale's collation, as the platform provides it: ICU on
// POSIX, CompareStringEx and LCMapStringEx on Windows. Letter case is ignored; accents,
// width and kana type count, and digits compare one at a time. The core's Collation orders
// a folder's entries with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brenfold::platform {

// The sort keys of a run of names: key i ends at ends[i] in `bytes` and begins where key
// i - 1 ends. Keys compare as bytes.
struct SortKeys {
  std::string bytes;
  std::vector<std::uint32_t> ends;
  // Equal keys do not make equal names: the comparison tells them apart.
  bool ties_compared = false;
  // The keys may not order as the comparison does: the order is checked.
  bool check = false;
};

// How digits compare: one at a time ("10" before "2", as a folder's entries are ordered),
// or runs of them as the numbers they write ("2" before "10", as the searchable page sorts
// by name).
enum class Digits { kOneAtATime, kAsNumbers };

// Called by MakeSortKeys before the key of the name `made` of `count` (from its first):
// once enough are made, room for all the keys as those foretell, so that the bytes of a
// huge folder's keys are not copied to a larger block as they grow, which holds them twice
// for a moment. Room never touched costs address space, not memory.
void ReserveSortKeys(SortKeys& keys, std::size_t made, std::size_t count);

class Collator {
 public:
  // A locale name such as "ja_JP.UTF-8", "de_DE@euro" or "ja-JP"; the character set and
  // modifier are left aside. C, POSIX, the empty name and a locale the platform does not
  // know give the root collation.
  explicit Collator(std::string_view locale, Digits digits = Digits::kOneAtATime);
  ~Collator();
  Collator(Collator&&) noexcept;
  Collator& operator=(Collator&&) noexcept;

  // The same collation, for another thread: one collator is used by one thread at a time.
  Collator Clone() const;
  // The same locale's collation with digits compared as `digits` says.
  Collator Clone(Digits digits) const;

  // Names are UTF-8; bytes that are not valid UTF-8 compare as U+FFFD.
  int Compare(std::string_view a, std::string_view b) const;

  // Appends to `keys` the sort keys of the names that `name_at` gives for positions
  // begin ... end - 1.
  using NameAt = std::function<std::string_view(std::size_t)>;
  void MakeSortKeys(const NameAt& name_at, std::size_t begin, std::size_t end,
                    SortKeys& keys) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The language and region part of a locale name, joined by `joiner` ("ja_JP.UTF-8@x" and
// "ja-JP" give "ja" + joiner + "JP"); empty for C and POSIX, which name the root collation.
std::string LanguageAndRegion(std::string_view locale, char joiner);

}  // namespace brenfold::platform
