// Collation through ICU.
#include <unicode/ucasemap.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/collator.h"

namespace brenfold::platform {

struct Collator::State {
  std::string locale;  // as asked for, to make the same collation again
  Digits digits = Digits::kOneAtATime;
  UCollator* handle = nullptr;
  // The same collation without its last level, for sort keys: the last level doubles a
  // key's length and tells apart only names that every other level finds equal, which
  // the comparison then orders (see MakeSortKeys).
  UCollator* key_handle = nullptr;
  UCaseMap* case_map = nullptr;
  ~State() {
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

UCollator* OpenCollator(const std::string& name, UColAttributeValue strength, Digits digits) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* handle = ucol_open(name.c_str(), &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    handle = ucol_open("", &status);
  }
  ucol_setStrength(handle, strength);
  if (digits == Digits::kAsNumbers) {
    status = U_ZERO_ERROR;
    ucol_setAttribute(handle, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
  }
  return handle;
}

}  // namespace

Collator::Collator(std::string_view locale, Digits digits) : state_(std::make_unique<State>()) {
  const std::string name = LanguageAndRegion(locale, '_');  // as ICU takes it
  state_->locale = locale;
  state_->digits = digits;
  // Case is folded away before comparing; everything else counts. Accents and width are
  // told apart at the third level, but the Japanese collation puts kana type at the fourth
  // and leaves half-width katakana equal to full-width at every level but the last, so
  // compare at all levels.
  state_->handle = OpenCollator(name, UCOL_IDENTICAL, digits);
  state_->key_handle = OpenCollator(name, UCOL_QUATERNARY, digits);
  UErrorCode status = U_ZERO_ERROR;
  state_->case_map = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
}

Collator Collator::Clone() const {
  return Collator(state_->locale, state_->digits);
}

Collator Collator::Clone(Digits digits) const {
  return Collator(state_->locale, digits);
}

Collator::~Collator() = default;
Collator::Collator(Collator&&) noexcept = default;
Collator& Collator::operator=(Collator&&) noexcept = default;

std::string Collator::State::Folded(std::string_view name) const {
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

int Collator::State::CompareFolded(std::string_view a, std::string_view b) const {
  UErrorCode status = U_ZERO_ERROR;
  // Bytes that are not valid UTF-8 compare as U+FFFD.
  return ucol_strcollUTF8(handle, a.data(), static_cast<int32_t>(a.size()), b.data(),
                          static_cast<int32_t>(b.size()), &status);
}

int Collator::Compare(std::string_view a, std::string_view b) const {
  return state_->CompareFolded(state_->Folded(a), state_->Folded(b));
}

bool Collator::State::AppendKey(std::string_view folded, std::u16string& utf16,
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
void Collator::MakeSortKeys(const NameAt& name_at, std::size_t begin, std::size_t end,
                            SortKeys& keys) const {
  keys.ties_compared = true;
  keys.ends.reserve(end - begin);
  std::u16string utf16;
  for (std::size_t i = begin; i < end; ++i) {
    ReserveSortKeys(keys, i - begin, end - begin);
    // ICU's keys order valid text exactly as it compares; bytes that are not valid UTF-8
    // are read in one way by the comparison and in another on their way to UTF-16.
    if (state_->AppendKey(state_->Folded(name_at(i)), utf16, keys.bytes)) keys.check = true;
    if (keys.bytes.size() > UINT32_MAX) throw std::length_error("too many names to sort");
    keys.ends.push_back(static_cast<std::uint32_t>(keys.bytes.size()));
  }
}

}  // namespace brenfold::platform
