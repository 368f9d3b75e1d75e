#include "indexing/collation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "indexing/code_page.h"

namespace brenfold {

struct Collation::Collator {
  UCollator* handle = nullptr;
  ~Collator() { ucol_close(handle); }
};

namespace {

// "ja_JP.UTF-8@x" -> "ja_JP"; ICU takes the language and region part.
std::string IcuLocaleName(std::string_view posix_locale) {
  std::string name(posix_locale.substr(0, posix_locale.find_first_of(".@")));
  if (name == "C" || name == "POSIX") return "";
  return name;
}

std::u16string FoldedUtf16(std::string_view utf8) {
  std::u16string units;
  units.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePage::Char c = NextUtf8(utf8, pos);
    const auto code_point = static_cast<UChar32>(c.code_point < 0 ? 0xFFFD : c.code_point);
    if (code_point <= 0xFFFF) {
      units += static_cast<char16_t>(code_point);
    } else {
      units += static_cast<char16_t>(U16_LEAD(code_point));
      units += static_cast<char16_t>(U16_TRAIL(code_point));
    }
    pos += c.length;
  }
  std::u16string folded(units.size() + 8, u'\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), units.data(),
                      static_cast<int32_t>(units.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      folded.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) return units;
    folded.resize(static_cast<std::size_t>(length));
    return folded;
  }
}

}  // namespace

Collation Collation::FromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return ForLocale(value);
  }
  return ForLocale("");
}

Collation Collation::ForLocale(std::string_view posix_locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string name = IcuLocaleName(posix_locale);
  UCollator* handle = ucol_open(name.c_str(), &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    handle = ucol_open("", &status);
  }
  // Case is folded away before comparing; everything else counts. Accents and width are
  // told apart at the third level, but the Japanese collation puts kana type at the fourth
  // and leaves half-width katakana equal to full-width at every level but the last, so
  // compare at all levels.
  ucol_setStrength(handle, UCOL_IDENTICAL);
  auto collator = std::make_unique<Collator>();
  collator->handle = handle;
  return Collation(std::move(collator));
}

Collation::Collation(std::unique_ptr<Collator> collator) : collator_(std::move(collator)) {}
Collation::~Collation() = default;
Collation::Collation(Collation&&) noexcept = default;
Collation& Collation::operator=(Collation&&) noexcept = default;

int Collation::Compare(std::string_view a, std::string_view b) const {
  const std::u16string left = FoldedUtf16(a);
  const std::u16string right = FoldedUtf16(b);
  return ucol_strcoll(collator_->handle, left.data(), static_cast<int32_t>(left.size()),
                      right.data(), static_cast<int32_t>(right.size()));
}

std::string Collation::SortKey(std::string_view name) const {
  const std::u16string folded = FoldedUtf16(name);
  std::string key(folded.size() * 4 + 16, '\0');
  for (;;) {
    const int32_t length =
        ucol_getSortKey(collator_->handle, folded.data(), static_cast<int32_t>(folded.size()),
                        reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (length <= static_cast<int32_t>(key.size())) {
      key.resize(static_cast<std::size_t>(length));
      return key;
    }
    key.resize(static_cast<std::size_t>(length));
  }
}

void Collation::Sort(std::vector<std::string>& names, std::size_t skip) const {
  if (names.size() < 2) return;
  // One key per name instead of a conversion per comparison.
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names)
    keys.push_back(SortKey(std::string_view(name).substr(skip)));
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (std::size_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

}  // namespace brenfold
