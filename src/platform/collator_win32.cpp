// Collation through CompareStringEx, the locale-name form of CompareStringW.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/collator.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

#ifndef SORT_DIGITSASNUMBERS
#define SORT_DIGITSASNUMBERS 0x00000008  // Windows 7's; older mingw-w64 headers lack it
#endif

struct Collator::State {
  std::string asked;    // the locale as asked for, to make the same collation again
  std::wstring locale;  // empty: the invariant locale
  Digits digits = Digits::kOneAtATime;
  // NORM_IGNORECASE and nothing else: accents, width and kana type count. Never
  // LINGUISTIC_IGNORECASE, which Wine takes to ignore width as well.
  DWORD Flags() const {
    return NORM_IGNORECASE | (digits == Digits::kAsNumbers ? SORT_DIGITSASNUMBERS : 0);
  }
  int CompareWide(const std::wstring& a, const std::wstring& b) const {
    const int result =
        ::CompareStringEx(locale.c_str(), Flags(), a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size()), nullptr, nullptr, 0);
    return result == 0 ? a.compare(b) : result - CSTR_EQUAL;
  }
  // Appends the sort key that LCMapStringEx makes under the same flags.
  void AppendKey(const std::wstring& name, std::string& keys) const {
    const std::size_t start = keys.size();
    const DWORD flags = LCMAP_SORTKEY | Flags();
    const int size =
        ::LCMapStringEx(locale.c_str(), flags, name.data(), static_cast<int>(name.size()), nullptr,
                        0, nullptr, nullptr, 0);
    if (size <= 0) return;  // an empty key; the check of the order puts it right
    keys.resize(start + static_cast<std::size_t>(size));
    const int made =
        ::LCMapStringEx(locale.c_str(), flags, name.data(), static_cast<int>(name.size()),
                        reinterpret_cast<LPWSTR>(keys.data() + start), size, nullptr, nullptr, 0);
    keys.resize(start + static_cast<std::size_t>(made > 0 ? made : 0));
  }
};

Collator::Collator(std::string_view locale, Digits digits) : state_(std::make_unique<State>()) {
  const std::string name = LanguageAndRegion(locale, '-');  // "ja_JP.UTF-8" -> "ja-JP"
  state_->asked = locale;
  state_->digits = digits;
  state_->locale.assign(name.begin(), name.end());
  if (!state_->locale.empty() && !::IsValidLocaleName(state_->locale.c_str())) {
    state_->locale.clear();
  }
}

Collator Collator::Clone() const {
  return Collator(state_->asked, state_->digits);
}

Collator Collator::Clone(Digits digits) const {
  return Collator(state_->asked, digits);
}

Collator::~Collator() = default;
Collator::Collator(Collator&&) noexcept = default;
Collator& Collator::operator=(Collator&&) noexcept = default;

int Collator::Compare(std::string_view a, std::string_view b) const {
  return state_->CompareWide(Utf8ToWide(a), Utf8ToWide(b));
}

// Windows documents that its keys order as CompareStringEx compares; other
// implementations (Wine) need not keep to it, so the order is checked.
void Collator::MakeSortKeys(const NameAt& name_at, std::size_t begin, std::size_t end,
                            SortKeys& keys) const {
  keys.check = true;
  keys.ends.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    ReserveSortKeys(keys, i - begin, end - begin);
    state_->AppendKey(Utf8ToWide(name_at(i)), keys.bytes);
    if (keys.bytes.size() > UINT32_MAX) throw std::length_error("too many names to sort");
    keys.ends.push_back(static_cast<std::uint32_t>(keys.bytes.size()));
  }
}

}  // namespace brenfold::platform
