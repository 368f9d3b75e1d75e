#include "indexing/text_fold.h"

#include <algorithm>
#include <span>
#include <vector>

#include "indexing/fold/fold_tables.h"
#include "platform/code_page.h"

namespace brenfold {

namespace {

using fold_tables::InRanges;

bool IsFoldedLetter(char32_t code) {
  return InRanges(fold_tables::kLetters, fold_tables::kLettersCount, code);
}
bool IsMark(char32_t code) {
  return code >= 0x300 && InRanges(fold_tables::kMarks, fold_tables::kMarksCount, code);
}

// What `code` composes to after `letter`, or 0.
char32_t Composed(char32_t letter, char32_t mark) {
  const std::span<const fold_tables::Composition> table(fold_tables::kCompositions,
                                                        fold_tables::kCompositionCount);
  const auto found = std::lower_bound(table.begin(), table.end(), std::pair(letter, mark),
                                      [](const fold_tables::Composition& c, auto key) {
                                        return std::pair(c.letter, c.mark) < key;
                                      });
  return found != table.end() && found->letter == letter && found->mark == mark ? found->composed
                                                                                : 0;
}

const fold_tables::Mapping* MappingOf(char32_t code) {
  const std::span<const fold_tables::Mapping> mappings(fold_tables::kMappings,
                                                       fold_tables::kMappingCount);
  const auto found = std::lower_bound(
      mappings.begin(), mappings.end(), code,
      [](const fold_tables::Mapping& mapping, char32_t c) { return mapping.code < c; });
  return found != mappings.end() && found->code == code ? &*found : nullptr;
}

// The longest UTF-8 character: a piece's last bytes wait for the next piece until at least
// this many follow them, so that each character is read as it is in the whole text.
constexpr std::size_t kLongestCharacter = 4;

}  // namespace

// A code point of the folded text: a mark after a Latin, Greek or Cyrillic letter goes, one
// after another letter that composes with it makes the composed letter.
void SearchFold::Emit(char32_t code, std::vector<char32_t>& out) {
  if (has_pending_ && IsMark(code)) {
    if (IsFoldedLetter(pending_)) return;
    if (const char32_t composed = Composed(pending_, code)) {
      pending_ = composed;
      return;
    }
  }
  if (has_pending_) out.push_back(pending_);
  pending_ = code;
  has_pending_ = true;
}

void SearchFold::Take(char32_t code, std::vector<char32_t>& out) {
  // ASCII folds to itself, capitals to small letters, NUL to nothing.
  if (code < 0x80) {
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    if (code != 0) Emit(code, out);
    return;
  }
  if (const fold_tables::Mapping* found = MappingOf(code)) {
    for (std::uint32_t i = 0; i < found->length; ++i) {
      Emit(fold_tables::kPool[found->offset + i], out);
    }
  } else {
    Emit(code, out);
  }
}

void SearchFold::Feed(std::string_view utf8, std::vector<char32_t>& out) {
  std::size_t pos = 0;
  if (!partial_.empty()) {
    // The characters that start in the held bytes, read from them and the piece's first
    // bytes only, so that the piece is not copied.
    const std::size_t held = partial_.size();
    const std::size_t whole = held + utf8.size();
    std::string head = partial_;
    head.append(utf8.substr(0, 2 * kLongestCharacter));
    std::size_t at = 0;
    while (at < held && at + kLongestCharacter <= whole) {
      if (static_cast<unsigned char>(head[at]) < 0x80) {
        Take(static_cast<unsigned char>(head[at++]), out);
        continue;
      }
      const CodePage::Char next = NextUtf8(head, at);
      at += next.length;
      Take(next.code_point < 0 ? U'\uFFFD' : static_cast<char32_t>(next.code_point), out);
    }
    if (at < held) {
      partial_.assign(head.substr(at));
      return;
    }
    pos = at - held;
  }
  while (pos + kLongestCharacter <= utf8.size()) {
    if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
      Take(static_cast<unsigned char>(utf8[pos++]), out);
      continue;
    }
    const CodePage::Char next = NextUtf8(utf8, pos);
    pos += next.length;
    Take(next.code_point < 0 ? U'\uFFFD' : static_cast<char32_t>(next.code_point), out);
  }
  partial_.assign(utf8.substr(pos));
}

void SearchFold::Finish(std::vector<char32_t>& out) {
  const std::string rest = std::move(partial_);
  partial_.clear();
  for (std::size_t pos = 0; pos < rest.size();) {
    const CodePage::Char next = NextUtf8(rest, pos);
    pos += next.length;
    Take(next.code_point < 0 ? U'\uFFFD' : static_cast<char32_t>(next.code_point), out);
  }
  if (has_pending_) out.push_back(pending_);
  has_pending_ = false;
}

std::string FoldForSearch(std::string_view text) {
  std::vector<char32_t> folded;
  folded.reserve(text.size());
  SearchFold fold;
  fold.Feed(text, folded);
  fold.Finish(folded);
  std::string out;
  out.reserve(folded.size());
  for (const char32_t code : folded) AppendUtf8(out, code);
  return out;
}

}  // namespace brenfold
