/*
 * Keeps a list of .gitignore-style patterns and decides whether an entry is left out by them.
 * AddLine takes the '!' and the trailing '/' off a line, folds its case and checks its syntax
 * before storing it, so that Match can treat a malformed bracket as a plain mismatch. Names have
 * to go through MatchedName first, which folds them with the same function, because Match compares
 * literal characters exactly. Excludes then tries the stored patterns against the name or the
 * whole path.
 */
#include "indexing/exclude_patterns.h"

#include <optional>

#include "platform/name_text.h"

namespace brenfold {

namespace {

using Text = std::u32string_view;

std::optional<std::u32string> DecodeUtf8(std::string_view utf8) {
  std::u32string text;
  text.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePage::Char c = NextUtf8(utf8, pos);
    // One invalid byte rejects the whole text; no partial result is returned.
    if (c.code_point < 0) return std::nullopt;
    text += static_cast<char32_t>(c.code_point);
    pos += c.length;
  }
  return text;
}

char32_t AsciiLower(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// A POSIX class of a bracket expression ("alpha" of "[[:alpha:]]"), for ASCII, as git's
// matcher has them; its name in any letter case, as folding may have left it.
std::optional<bool> InClass(Text name, char32_t c, bool fold_case) {
  std::u32string lower;
  for (char32_t n : name) lower += AsciiLower(n);
  const bool digit = c >= U'0' && c <= U'9';
  const bool upper = c >= U'A' && c <= U'Z';
  const bool low = c >= U'a' && c <= U'z';
  const bool space = c == U' ' || (c >= U'\t' && c <= U'\r');
  const bool print = c >= 0x20 && c < 0x7F;
  const bool punct = print && c != U' ' && !digit && !upper && !low;
  if (lower == U"alnum") return digit || upper || low;
  if (lower == U"alpha") return upper || low;
  if (lower == U"blank") return c == U' ' || c == U'\t';
  if (lower == U"cntrl") return c < 0x20 || c == 0x7F;
  if (lower == U"digit") return digit;
  if (lower == U"graph") return print && c != U' ';
  // Folded names have lost their letter case, so "lower" and "upper" both have to accept any ASCII
  // letter; otherwise one of them could never match.
  if (lower == U"lower") return fold_case ? upper || low : low;
  if (lower == U"print") return print;
  if (lower == U"punct") return punct;
  if (lower == U"space") return space;
  if (lower == U"upper") return fold_case ? upper || low : upper;
  if (lower == U"xdigit") return digit || (AsciiLower(c) >= U'a' && AsciiLower(c) <= U'f');
  return std::nullopt;
}

// The bracket expression at `p` (just after its '['): whether `c` is in it, and where the
// pattern goes on; nothing for one that is not closed or names no known class.
struct Bracket {
  bool matches;
  std::size_t end;  // after its ']'
};

std::optional<Bracket> MatchBracket(Text p, std::size_t pos, char32_t c, bool fold_case) {
  bool negated = false;
  if (pos < p.size() && (p[pos] == U'!' || p[pos] == U'^')) {
    negated = true;
    ++pos;
  }
  bool matches = false;
  for (bool first = true;; first = false) {
    if (pos >= p.size()) return std::nullopt;
    char32_t low = p[pos];
    // A ']' in first place is a member, not the end: "[]a]" holds ']' and 'a', and so does "[!]a]"
    // before it is negated.
    if (low == U']' && !first) break;
    if (low == U'[' && pos + 1 < p.size() && p[pos + 1] == U':') {
      const std::size_t close = p.find(U":]", pos + 2);
      if (close == Text::npos) return std::nullopt;
      const std::optional<bool> in = InClass(p.substr(pos + 2, close - pos - 2), c, fold_case);
      if (!in) return std::nullopt;
      matches = matches || *in;
      pos = close + 2;
      continue;
    }
    if (low == U'\\') {
      if (++pos >= p.size()) return std::nullopt;
      low = p[pos];
    }
    ++pos;
    char32_t high = low;
    // A '-' just before the closing ']' is a plain member: "[a-]" holds 'a' and '-', while "[a-c]"
    // is a range.
    if (pos + 1 < p.size() && p[pos] == U'-' && p[pos + 1] != U']') {
      high = p[pos + 1];
      pos += 2;
      if (high == U'\\') {
        if (pos >= p.size()) return std::nullopt;
        high = p[pos++];
      }
    }
    // No early return on a hit: the scan has to reach the ']' to learn where the pattern goes on
    // and whether the bracket is closed at all. A reversed range such as "z-a" holds nothing.
    if (c >= low && c <= high) matches = true;
  }
  return Bracket{matches != negated, pos + 1};
}

// Whether all of `t` matches all of `p`: '*' and '?' never match a '/', "**" as a whole
// name matches any number of folders.
bool Match(Text p, Text t, bool fold_case) {
  // Both texts are walked side by side, and only a star recurses, to try the rest of the pattern
  // at each place where the star could end.
  std::size_t pi = 0;
  std::size_t ti = 0;
  while (pi < p.size()) {
    const char32_t c = p[pi];
    if (c == U'*') {
      std::size_t after = pi;
      while (after < p.size() && p[after] == U'*') ++after;
      // Two or more stars count as "**" only when they fill a name between slashes or the
      // pattern's ends; in "a**" they act as a single '*'.
      const bool whole_name = after - pi >= 2 && (pi == 0 || p[pi - 1] == U'/') &&
                              (after == p.size() || p[after] == U'/');
      if (whole_name) {
        if (after == p.size()) return true;  // everything below
        // "**/": no folder, or any number of them.
        const Text rest = p.substr(after + 1);
        for (std::size_t start = ti;;) {
          if (Match(rest, t.substr(start), fold_case)) return true;
          const std::size_t slash = t.find(U'/', start);
          if (slash == Text::npos) return false;
          start = slash + 1;
        }
      }
      const Text rest = p.substr(after);
      for (std::size_t start = ti;; ++start) {
        if (Match(rest, t.substr(start), fold_case)) return true;
        if (start == t.size() || t[start] == U'/') return false;
      }
    }
    if (ti == t.size()) return false;
    const char32_t here = t[ti];
    if (c == U'?') {
      if (here == U'/') return false;
    } else if (c == U'[') {
      // Refused before the bracket is read, or a negated one such as "[!a]" would match a '/'.
      if (here == U'/') return false;
      const std::optional<Bracket> bracket = MatchBracket(p, pi + 1, here, fold_case);
      if (!bracket || !bracket->matches) return false;
      pi = bracket->end;
      ++ti;
      continue;
    } else if (c == U'\\') {
      if (++pi == p.size() || p[pi] != here) return false;
    } else if (c != here) {
      return false;
    }
    ++pi;
    ++ti;
  }
  return ti == t.size();
}

// What is wrong with a pattern, or nothing.
std::optional<std::string> Fault(Text p) {
  for (std::size_t pos = 0; pos < p.size(); ++pos) {
    if (p[pos] == U'\\') {
      if (pos + 1 == p.size()) return "it ends in an escaping '\\'";
      ++pos;
    } else if (p[pos] == U'[') {
      // The character tested does not matter: whether a bracket is well formed never depends on
      // it, so any would do in place of 'a'.
      const std::optional<Bracket> bracket = MatchBracket(p, pos + 1, U'a', false);
      if (!bracket) return "its '[' is not closed by ']', or names no class of characters";
      // The loop's own increment then lands just after the ']'.
      pos = bracket->end - 1;
    }
  }
  return std::nullopt;
}

// The line without its trailing spaces, but those escaped by '\'.
std::string_view WithoutTrailingSpaces(std::string_view line) {
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < line.size(); ++pos) {
    if (line[pos] == '\\' && pos + 1 < line.size()) {
      // Jumps over the escaped character and counts it as kept: of "a", a backslash and two
      // spaces, the first space stays and the second goes.
      end = ++pos + 1;
    } else if (line[pos] != ' ') {
      end = pos + 1;
    }
  }
  return line.substr(0, end);
}

}  // namespace

bool ExcludePatterns::AddLine(std::string_view line, std::string* error) {
  std::string_view text = WithoutTrailingSpaces(line);
  // A name that really begins with '#' needs the pattern "\#", whose first character is the
  // backslash.
  if (text.empty() || text.front() == '#') return true;
  const auto bad = [&](std::string_view why) {
    if (error != nullptr) error->assign("bad pattern ").append(line).append(": ").append(why);
    return false;
  };
  Pattern pattern;
  if (text.front() == '!') {
    pattern.negated = true;
    text.remove_prefix(1);
  }
  // The '/' has to go before the search for one below, or "build/" would be anchored and match at
  // the text folder alone. An escaped '/' is left in place.
  if (text.size() > 1 && text.back() == '/' && text[text.size() - 2] != '\\') {
    pattern.folders_only = true;
    text.remove_suffix(1);
  } else if (text == "/") {
    text = {};
  }
  if (text.empty()) return bad("it names nothing");
  if (!IsValidUtf8(text)) return bad("it is not UTF-8");
  pattern.text = DecodeUtf8(names_.fold_case ? names_.fold_case(text) : std::string(text))
                     .value_or(std::u32string());
  // Looked up before the leading '/' is erased: "/a" is stored as "a" and only this flag still
  // tells it from a plain "a".
  pattern.anchored = pattern.text.find(U'/') != std::u32string::npos;
  if (pattern.text.front() == U'/') pattern.text.erase(0, 1);
  if (pattern.text.empty()) return bad("it names nothing");
  if (const std::optional<std::string> fault = Fault(pattern.text)) return bad(*fault);
  if (pattern.anchored) ++anchored_patterns_;
  // Reached only after every check has passed, so a line that is refused leaves the list as it
  // was.
  patterns_.push_back(std::move(pattern));
  return true;
}

std::string ExcludePatterns::MatchedName(std::string_view name) const {
  std::string utf8 = names_.names_in_code_page ? CodePageToUtf8(names_.code_page, name)
                                               : NameToUtf8(names_.code_page, name, '/');
  return names_.fold_case ? names_.fold_case(utf8) : utf8;
}

// Judges this entry alone: the pattern "build" leaves out the folder "build" but does not match
// "x" inside it, so a caller that wants the contents gone must not go into an excluded folder.
bool ExcludePatterns::Excludes(std::string_view folder, std::string_view matched_name,
                               bool is_folder) const {
  // Names read as text are valid UTF-8 (U+FFFD for what is not).
  const std::u32string name_text = DecodeUtf8(matched_name).value_or(U"");
  std::u32string path;
  if (anchored_patterns_ > 0) path = DecodeUtf8(folder).value_or(U"") + name_text;
  const bool fold_case = names_.fold_case != nullptr;
  // Goes from the last pattern back, so the first match found decides: after "*.log" and
  // "!keep.log", "keep.log" meets the negated pattern first and stays in.
  for (auto pattern = patterns_.rbegin(); pattern != patterns_.rend(); ++pattern) {
    if (pattern->folders_only && !is_folder) continue;
    if (Match(pattern->text, pattern->anchored ? Text(path) : Text(name_text), fold_case)) {
      return !pattern->negated;
    }
  }
  return false;
}

}  // namespace brenfold
