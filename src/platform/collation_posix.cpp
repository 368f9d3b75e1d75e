// Collation through ICU.
#include <unicode/ucasemap.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <numeric>

#include "indexing/collation.h"
#include "platform/system_locale.h"

namespace brenfold {

struct Collation::Collator {
  UCollator* handle = nullptr;
  UCaseMap* case_map = nullptr;
  ~Collator() {
    ucol_close(handle);
    ucasemap_close(case_map);
  }
  std::string Folded(std::string_view name) const;
  int CompareFolded(std::string_view a, std::string_view b) const;
};

namespace {

// "ja_JP.UTF-8@x" -> "ja_JP", "ja-JP" -> "ja_JP"; ICU takes the language and region part.
std::string IcuLocaleName(std::string_view locale) {
  std::string name(locale.substr(0, locale.find_first_of(".@")));
  if (name == "C" || name == "POSIX") return "";
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

}  // namespace

Collation Collation::FromEnvironment() {
  return ForLocale(platform::ReadSystemLocale().collation_locale);
}

Collation Collation::ForLocale(std::string_view locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string name = IcuLocaleName(locale);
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
  status = U_ZERO_ERROR;
  collator->case_map = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
  return Collation(std::move(collator));
}

Collation::Collation(std::unique_ptr<Collator> collator) : collator_(std::move(collator)) {}
Collation::~Collation() = default;
Collation::Collation(Collation&&) noexcept = default;
Collation& Collation::operator=(Collation&&) noexcept = default;

std::string Collation::Collator::Folded(std::string_view name) const {
  std::string folded(name.size() + 8, '\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucasemap_utf8FoldCase(case_map, folded.data(), static_cast<int32_t>(folded.size()),
                              name.data(), static_cast<int32_t>(name.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      folded.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) return std::string(name);
    folded.resize(static_cast<std::size_t>(length));
    return folded;
  }
}

int Collation::Collator::CompareFolded(std::string_view a, std::string_view b) const {
  UErrorCode status = U_ZERO_ERROR;
  // Bytes that are not valid UTF-8 compare as U+FFFD.
  return ucol_strcollUTF8(handle, a.data(), static_cast<int32_t>(a.size()), b.data(),
                          static_cast<int32_t>(b.size()), &status);
}

int Collation::Compare(std::string_view a, std::string_view b) const {
  return collator_->CompareFolded(collator_->Folded(a), collator_->Folded(b));
}

void Collation::Sort(std::vector<std::string>& names, std::size_t skip) const {
  if (names.size() < 2) return;
  // Each name is folded once; comparing stops at the first difference, which for names
  // is mostly at the first level.
  std::vector<std::string> folded;
  folded.reserve(names.size());
  for (const std::string& name : names)
    folded.push_back(collator_->Folded(std::string_view(name).substr(skip)));
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  const Collator& collator = *collator_;
  std::sort(order.begin(), order.end(), [&collator, &folded](std::size_t a, std::size_t b) {
    return collator.CompareFolded(folded[a], folded[b]) < 0;
  });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (std::size_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

}  // namespace brenfold
