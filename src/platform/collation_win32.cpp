// Collation through CompareStringEx, the locale-name form of CompareStringW.
#include <windows.h>

#include <algorithm>
#include <numeric>

#include "indexing/code_page.h"
#include "indexing/collation.h"
#include "platform/system_locale.h"

namespace brenfold {

struct Collation::Collator {
  std::wstring locale;  // empty: the invariant locale
  // UTF-8 to UTF-16; bytes that are not valid UTF-8 become U+FFFD.
  static std::wstring Wide(std::string_view name) {
    std::wstring wide;
    wide.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
      const CodePage::Char c = NextUtf8(name, pos);
      const char32_t code_point =
          c.code_point < 0 ? U'\uFFFD' : static_cast<char32_t>(c.code_point);
      if (code_point >= 0x10000) {
        wide += static_cast<wchar_t>(0xD800 + ((code_point - 0x10000) >> 10));
        wide += static_cast<wchar_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
      } else {
        wide += static_cast<wchar_t>(code_point);
      }
      pos += c.length;
    }
    return wide;
  }
  // NORM_IGNORECASE and nothing else: accents, width and kana type count. Never
  // LINGUISTIC_IGNORECASE, which Wine takes to ignore width as well.
  int CompareWide(const std::wstring& a, const std::wstring& b) const {
    const int result =
        ::CompareStringEx(locale.c_str(), NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size()), nullptr, nullptr, 0);
    return result == 0 ? a.compare(b) : result - CSTR_EQUAL;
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
  collator->locale.assign(name.begin(), name.end());
  if (!collator->locale.empty() && !::IsValidLocaleName(collator->locale.c_str())) {
    collator->locale.clear();
  }
  return Collation(std::move(collator));
}

Collation::Collation(std::unique_ptr<Collator> collator) : collator_(std::move(collator)) {}
Collation::~Collation() = default;
Collation::Collation(Collation&&) noexcept = default;
Collation& Collation::operator=(Collation&&) noexcept = default;

int Collation::Compare(std::string_view a, std::string_view b) const {
  return collator_->CompareWide(Collator::Wide(a), Collator::Wide(b));
}

void Collation::Sort(std::vector<std::string>& names, std::size_t skip) const {
  if (names.size() < 2) return;
  // Each name is turned into UTF-16 once.
  std::vector<std::wstring> wide;
  wide.reserve(names.size());
  for (const std::string& name : names)
    wide.push_back(Collator::Wide(std::string_view(name).substr(skip)));
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  const Collator& collator = *collator_;
  std::sort(order.begin(), order.end(), [&collator, &wide](std::size_t a, std::size_t b) {
    return collator.CompareWide(wide[a], wide[b]) < 0;
  });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (std::size_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

}  // namespace brenfold
