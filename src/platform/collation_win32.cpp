// Collation through CompareStringEx, the locale-name form of CompareStringW.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "indexing/collation.h"
#include "platform/system_locale.h"
#include "platform/win32_text.h"

namespace brenfold {

struct Collation::Collator {
  std::string asked;    // the locale as asked for, to make the same collation again
  std::wstring locale;  // empty: the invariant locale
  // NORM_IGNORECASE and nothing else: accents, width and kana type count. Never
  // LINGUISTIC_IGNORECASE, which Wine takes to ignore width as well.
  int CompareWide(const std::wstring& a, const std::wstring& b) const {
    const int result =
        ::CompareStringEx(locale.c_str(), NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size()), nullptr, nullptr, 0);
    return result == 0 ? a.compare(b) : result - CSTR_EQUAL;
  }
  // Appends the sort key that LCMapStringEx makes under the same flags.
  void AppendKey(const std::wstring& name, std::string& keys) const {
    const std::size_t start = keys.size();
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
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

Collation Collation::FromEnvironment() {
  return ForLocale(platform::ReadSystemLocale().collation_locale);
}

Collation Collation::ForLocale(std::string_view locale) {
  // "ja_JP.UTF-8" -> "ja-JP"
  std::string name(locale.substr(0, locale.find_first_of(".@")));
  if (name == "C" || name == "POSIX") name.clear();
  std::replace(name.begin(), name.end(), '_', '-');
  auto collator = std::make_unique<Collator>();
  collator->asked = locale;
  collator->locale.assign(name.begin(), name.end());
  if (!collator->locale.empty() && !::IsValidLocaleName(collator->locale.c_str())) {
    collator->locale.clear();
  }
  return Collation(std::move(collator));
}

Collation Collation::Clone() const {
  return ForLocale(collator_->asked);
}

Collation::Collation(std::unique_ptr<Collator> collator) : collator_(std::move(collator)) {}
Collation::~Collation() = default;
Collation::Collation(Collation&&) noexcept = default;
Collation& Collation::operator=(Collation&&) noexcept = default;

int Collation::Compare(std::string_view a, std::string_view b) const {
  return collator_->CompareWide(platform::Utf8ToWide(a), platform::Utf8ToWide(b));
}

// Windows documents that its keys order as CompareStringEx compares; other
// implementations (Wine) need not keep to it, so the order is checked.
void Collation::MakeSortKeys(const NameAt& name_at, std::size_t begin, std::size_t end,
                             SortKeys& keys) const {
  keys.check = true;
  keys.ends.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    collator_->AppendKey(platform::Utf8ToWide(name_at(i)), keys.bytes);
    if (keys.bytes.size() > UINT32_MAX) throw std::length_error("too many names to sort");
    keys.ends.push_back(static_cast<std::uint32_t>(keys.bytes.size()));
  }
}

}  // namespace brenfold
