// Collation through ICU.
#include <unicode/ucasemap.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "indexing/collation.h"
#include "platform/system_locale.h"

namespace brenfold {

struct Collation::Collator {
  std::string locale;  // as asked for, to make the same collation again
  UCollator* handle = nullptr;
  // The same collation without its last level, for sort keys: the last level doubles a
  // key's length and tells apart only names that every other level finds equal, which
  // the comparison then orders (see MakeSortKeys).
  UCollator* key_handle = nullptr;
  UCaseMap* case_map = nullptr;
  ~Collator() {
    ucol_close(handle);
    ucol_close(key_handle);
    ucasemap_close(case_map);
  }
  std::string Folded(std::string_view name) const;
  int CompareFolded(std::string_view a, std::string_view b) const;
  // Appends the sort key of a folded name without the last level, its closing 0 byte
  // included; true when the name held bytes that are not valid UTF-8.
  bool AppendKey(std::string_view folded, std::u16string& utf16, std::string& keys) const;
};

namespace {

// "ja_JP.UTF-8@x" -> "ja_JP", "ja-JP" -> "ja_JP"; ICU takes the language and region part.
std::string IcuLocaleName(std::string_view locale) {
  std::string name(locale.substr(0, locale.find_first_of(".@")));
  if (name == "C" || name == "POSIX") return "";
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

UCollator* OpenCollator(const std::string& name, UColAttributeValue strength) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* handle = ucol_open(name.c_str(), &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    handle = ucol_open("", &status);
  }
  ucol_setStrength(handle, strength);
  return handle;
}

}  // namespace

Collation Collation::FromEnvironment() {
  return ForLocale(platform::ReadSystemLocale().collation_locale);
}

Collation Collation::ForLocale(std::string_view locale) {
  const std::string name = IcuLocaleName(locale);
  auto collator = std::make_unique<Collator>();
  collator->locale = locale;
  // Case is folded away before comparing; everything else counts. Accents and width are
  // told apart at the third level, but the Japanese collation puts kana type at the fourth
  // and leaves half-width katakana equal to full-width at every level but the last, so
  // compare at all levels.
  collator->handle = OpenCollator(name, UCOL_IDENTICAL);
  collator->key_handle = OpenCollator(name, UCOL_QUATERNARY);
  UErrorCode status = U_ZERO_ERROR;
  collator->case_map = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
  return Collation(std::move(collator));
}

Collation Collation::Clone() const {
  return ForLocale(collator_->locale);
}

Collation::Collation(std::unique_ptr<Collator> collator) : collator_(std::move(collator)) {}
Collation::~Collation() = default;
Collation::Collation(Collation&&) noexcept = default;
Collation& Collation::operator=(Collation&&) noexcept = default;

std::string Collation::Collator::Folded(std::string_view name) const {
  // Most names are ASCII, whose case folding is A-Z to a-z and nothing else.
  if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
    std::string folded(name);
    for (char& c : folded) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
  }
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

bool Collation::Collator::AppendKey(std::string_view folded, std::u16string& utf16,
                                    std::string& keys) const {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  int32_t substitutions = 0;
  utf16.resize(folded.size() + 1);
  u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &length, folded.data(),
                       static_cast<int32_t>(folded.size()), 0xFFFD, &substitutions, &status);
  if (U_FAILURE(status)) {
    // Only a name too long for ICU's lengths; an empty key sorts it first, and the check
    // of the order puts it right.
    keys += '\0';
    return true;
  }
  const std::size_t start = keys.size();
  keys.resize(start + folded.size() * 4 + 16);
  for (;;) {
    const int32_t size = ucol_getSortKey(key_handle, utf16.data(), length,
                                         reinterpret_cast<uint8_t*>(keys.data() + start),
                                         static_cast<int32_t>(keys.size() - start));
    if (static_cast<std::size_t>(size) <= keys.size() - start) {
      keys.resize(start + static_cast<std::size_t>(size));
      return substitutions > 0;
    }
    keys.resize(start + static_cast<std::size_t>(size));
  }
}

// A key without the last level orders names as the whole key does wherever the two
// differ, since the whole key is the same bytes with the last level after them; where two
// keys are equal the comparison decides.
void Collation::MakeSortKeys(const NameAt& name_at, std::size_t begin, std::size_t end,
                             SortKeys& keys) const {
  keys.ties_compared = true;
  keys.ends.reserve(end - begin);
  std::u16string utf16;
  for (std::size_t i = begin; i < end; ++i) {
    // ICU's keys order valid text exactly as it compares; bytes that are not valid UTF-8
    // are read in one way by the comparison and in another on their way to UTF-16.
    if (collator_->AppendKey(collator_->Folded(name_at(i)), utf16, keys.bytes)) keys.check = true;
    if (keys.bytes.size() > UINT32_MAX) throw std::length_error("too many names to sort");
    keys.ends.push_back(static_cast<std::uint32_t>(keys.bytes.size()));
  }
}

}  // namespace brenfold
