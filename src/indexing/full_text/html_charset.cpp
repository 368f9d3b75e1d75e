/*
 * Settles which encoding an HTML document's bytes are decoded with. ChooseHtmlCharset tries its
 * sources in order and stops at the first that names a known encoding; an empty string means "no
 * answer" throughout, which is what lets one source fall through to the next. Prescan moves one
 * cursor over the opening bytes, stepping across comments and other tags whole, so that a
 * declaration quoted inside them is not taken. Labels from each source pass through
 * EncodingOfLabel, a binary search in a sorted table.
 */
#include "indexing/full_text/html_charset.h"

#include <algorithm>
#include <iterator>

namespace brenfold::full_text {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
// Folds ASCII letters alone, whatever the locale; bytes from 0x80 up pass unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// The table's labels are lower case without spaces, so a label is brought to that form first: "
// UTF-8\n" becomes "utf-8".
std::string LowerTrimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  std::string out;
  for (char c : text) out += Lower(c);
  return out;
}

struct Label {
  std::string_view label;
  std::string_view encoding;
};

// The Encoding standard's labels of the encodings that documents here come in, sorted.
constexpr Label kLabels[] = {
    {"866", "IBM866"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"arabic", "ISO-8859-6"},
    {"ascii", "windows-1252"},
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"chinese", "GBK"},
    {"cn-big5", "Big5"},
    {"cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"cp819", "windows-1252"},
    {"cp866", "IBM866"},
    {"csbig5", "Big5"},
    {"cseuckr", "EUC-KR"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"csgb2312", "GBK"},
    {"csibm866", "IBM866"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"csiso58gb231280", "GBK"},
    {"csiso88596e", "ISO-8859-6"},
    {"csiso88596i", "ISO-8859-6"},
    {"csiso88598e", "ISO-8859-8"},
    {"csisolatin1", "windows-1252"},
    {"csisolatin2", "ISO-8859-2"},
    {"csisolatin5", "windows-1254"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"csisolatingreek", "ISO-8859-7"},
    {"csisolatinhebrew", "ISO-8859-8"},
    {"cskoi8r", "KOI8-R"},
    {"csksc56011987", "EUC-KR"},
    {"csshiftjis", "Shift_JIS"},
    {"csunicode", "UTF-16LE"},
    {"cyrillic", "ISO-8859-5"},
    {"dos-874", "windows-874"},
    {"euc-jp", "EUC-JP"},
    {"euc-kr", "EUC-KR"},
    {"gb18030", "gb18030"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"greek", "ISO-8859-7"},
    {"hebrew", "ISO-8859-8"},
    {"ibm819", "windows-1252"},
    {"ibm866", "IBM866"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"iso-8859-1", "windows-1252"},
    {"iso-8859-11", "windows-874"},
    {"iso-8859-13", "ISO-8859-13"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-8859-4", "ISO-8859-4"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-8859-6", "ISO-8859-6"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso-8859-8", "ISO-8859-8"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-100", "windows-1252"},
    {"iso-ir-149", "EUC-KR"},
    {"iso-ir-58", "GBK"},
    {"iso8859-1", "windows-1252"},
    {"iso8859-15", "ISO-8859-15"},
    {"iso8859-2", "ISO-8859-2"},
    {"iso8859-5", "ISO-8859-5"},
    {"iso8859-7", "ISO-8859-7"},
    {"iso88591", "windows-1252"},
    {"iso885915", "ISO-8859-15"},
    {"iso88592", "ISO-8859-2"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-15", "ISO-8859-15"},
    {"iso_8859-1:1987", "windows-1252"},
    {"iso_8859-2", "ISO-8859-2"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8-u", "KOI8-U"},
    {"koi8_r", "KOI8-R"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"l1", "windows-1252"},
    {"l2", "ISO-8859-2"},
    {"l5", "windows-1254"},
    {"latin1", "windows-1252"},
    {"latin2", "ISO-8859-2"},
    {"latin5", "windows-1254"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"tis-620", "windows-874"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"unicodefeff", "UTF-16LE"},
    {"unicodefffe", "UTF-16BE"},
    {"us-ascii", "windows-1252"},
    {"utf-16", "UTF-16LE"},
    {"utf-16be", "UTF-16BE"},
    {"utf-16le", "UTF-16LE"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251"},
    {"windows-1252", "windows-1252"},
    {"windows-1253", "windows-1253"},
    {"windows-1254", "windows-1254"},
    {"windows-1255", "windows-1255"},
    {"windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257"},
    {"windows-1258", "windows-1258"},
    {"windows-31j", "Shift_JIS"},
    {"windows-874", "windows-874"},
    {"windows-949", "EUC-KR"},
    {"x-cp1250", "windows-1250"},
    {"x-cp1251", "windows-1251"},
    {"x-cp1252", "windows-1252"},
    {"x-euc-jp", "EUC-JP"},
    {"x-gbk", "GBK"},
    {"x-sjis", "Shift_JIS"},
    {"x-unicode20utf8", "UTF-8"},
    {"x-user-defined", "x-user-defined"},
    {"x-x-big5", "Big5"},
};

// The search in EncodingOfLabel relies on this order, so a label put in the wrong place stops the
// build instead of being missed. The order is by bytes, not by number: "iso-8859-15" stands before
// "iso-8859-2", and "iso_8859-15" before "iso_8859-1:1987" because '5' is below ':'.
static_assert(std::is_sorted(std::begin(kLabels), std::end(kLabels),
                             [](const Label& a, const Label& b) { return a.label < b.label; }));

// The standard's prescan, over bytes that may hold any number of tags before the <meta>.
class Prescan {
 public:
  // b_ only refers to the caller's bytes, which have to outlive this object.
  explicit Prescan(std::string_view bytes) : b_(bytes.substr(0, kPrescanBytes)) {}

  // The order of the branches matters: a comment is tested before the general "<!", and a meta
  // before other tags. A longer name such as "metadata" fails the test of the byte after "<meta"
  // and is skipped as an ordinary tag. Every branch moves pos_ forward, so the loop ends.
  std::string Run() {
    while (pos_ < b_.size()) {
      if (At("<!--")) {
        // To the '>' of the first "-->", which may share its dashes with the "<!--".
        std::size_t end = b_.find("-->", pos_ + 2);
        // A comment still open at the end of the scanned bytes hides all that follows it, so there
        // is no answer.
        if (end == std::string_view::npos) return {};
        // For "<!-->" at position 0 the search starts at 2 and finds its end there, so pos_
        // becomes 5.
        pos_ = end + 3;
      } else if (AtLower("<meta") && pos_ + 5 < b_.size() &&
                 (IsSpace(b_[pos_ + 5]) || b_[pos_ + 5] == '/')) {
        // Steps over "<meta" and the space or slash behind it, leaving pos_ where the first
        // attribute may start.
        pos_ += 6;
        std::string found = Meta();
        // A meta that declares no usable character set does not end the scan; a later one may
        // still answer.
        if (!found.empty()) return found;
      } else if (pos_ + 1 < b_.size() && b_[pos_] == '<' &&
                 (IsLetter(b_[pos_ + 1]) ||
                  (b_[pos_ + 1] == '/' && pos_ + 2 < b_.size() && IsLetter(b_[pos_ + 2])))) {
        pos_ += b_[pos_ + 1] == '/' ? 3 : 2;
        while (pos_ < b_.size() && !IsSpace(b_[pos_]) && b_[pos_] != '>') ++pos_;
        // The attributes of other tags are parsed and thrown away rather than skipped by a search
        // for '>', because a '>' within a quoted value does not end the tag.
        std::string name, value;
        while (Attribute(name, value)) {
        }
      } else if (At("<!") || At("</") || At("<?")) {
        // Here quotes mean nothing: a doctype, or an end tag whose name does not begin with a
        // letter, runs to the very next '>'.
        const std::size_t end = b_.find('>', pos_ + 2);
        if (end == std::string_view::npos) return {};
        pos_ = end + 1;
      } else {
        ++pos_;
      }
    }
    return {};
  }

 private:
  // Setting bit 0x20 maps 'A' to 'a' while the neighbours '@' and '[' land just outside the range,
  // so one comparison covers both cases.
  static bool IsLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
  // pos_ may not be past the end, or substr throws; the loop in Run sees to that. Near the end the
  // piece is shorter than s and compares unequal.
  bool At(std::string_view s) const { return b_.substr(pos_, s.size()) == s; }
  bool AtLower(std::string_view s) const {
    if (pos_ + s.size() > b_.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (Lower(b_[pos_ + i]) != s[i]) return false;
    }
    return true;
  }

  // Reads the whole tag before judging it, since http-equiv may stand before or after content. Of
  // attributes with the same name, the first counts and repeats are ignored.
  std::string Meta() {
    bool seen_http_equiv = false, seen_content = false, seen_charset = false;
    bool got_pragma = false;
    // A charset attribute sets this to 0, as it is enough by itself. A usable content sets it to
    // 1, as it counts only beside an http-equiv of content-type.
    int need_pragma = -1;  // unknown, false, true
    std::string charset;
    std::string name, value;
    while (Attribute(name, value)) {
      if (name == "http-equiv" && !seen_http_equiv) {
        seen_http_equiv = true;
        // Value has already folded the case, so "Content-Type" matches too.
        if (value == "content-type") got_pragma = true;
      } else if (name == "content" && !seen_content) {
        seen_content = true;
        // An encoding already found in a charset attribute is kept.
        if (charset.empty()) {
          charset = EncodingOfLabel(CharsetInContent(value));
          if (!charset.empty()) need_pragma = 1;
        }
      } else if (name == "charset" && !seen_charset) {
        seen_charset = true;
        // Overwrites what content gave, so a known charset attribute wins whichever of the two
        // comes first.
        charset = EncodingOfLabel(value);
        need_pragma = 0;
      }
    }
    // A content of "text/html; charset=koi8-r" without the http-equiv ends here with need_pragma 1
    // and got_pragma false, and gives nothing.
    if (need_pragma < 0 || (need_pragma == 1 && !got_pragma) || charset.empty()) return {};
    if (charset == "UTF-16LE" || charset == "UTF-16BE") return "UTF-8";
    if (charset == "x-user-defined") return "windows-1252";
    return charset;
  }

  // "Get an attribute": false at the tag's end. Names and unquoted values lower case.
  bool Attribute(std::string& name, std::string& value) {
    name.clear();
    value.clear();
    while (pos_ < b_.size() && (IsSpace(b_[pos_]) || b_[pos_] == '/')) ++pos_;
    // The '>' is not consumed, so another call would return false again; Run then steps over it as
    // an ordinary byte.
    if (pos_ >= b_.size() || b_[pos_] == '>') return false;
    for (;; ++pos_) {
      // The bytes ran out within a name. False makes the callers' loops drop the partial
      // attribute.
      if (pos_ >= b_.size()) return false;
      const char c = b_[pos_];
      // An '=' with no name before it is taken as the name's first character, so "=x" is an
      // attribute of that name.
      if (c == '=' && !name.empty()) {
        ++pos_;
        return Value(value);
      }
      if (IsSpace(c)) break;
      // An attribute without a value; the delimiter stays for the next call.
      if (c == '/' || c == '>') return true;
      name += Lower(c);
    }
    while (pos_ < b_.size() && IsSpace(b_[pos_])) ++pos_;
    if (pos_ >= b_.size()) return false;
    if (b_[pos_] != '=') return true;  // no value: the byte starts the next attribute
    ++pos_;
    return Value(value);
  }

  // Expects pos_ just behind the '='. False means that the bytes ended before the value did, and
  // what has been gathered must not be used: a "utf-8" cut to "utf-" is no label.
  bool Value(std::string& value) {
    while (pos_ < b_.size() && IsSpace(b_[pos_])) ++pos_;
    if (pos_ >= b_.size()) return false;
    const char quote = b_[pos_];
    if (quote == '"' || quote == '\'') {
      for (++pos_; pos_ < b_.size(); ++pos_) {
        if (b_[pos_] == quote) {
          // Past the closing quote, so that it does not become part of the next name.
          ++pos_;
          return true;
        }
        value += Lower(b_[pos_]);
      }
      return false;
    }
    // An empty value, with the '>' left to end the tag on the next call.
    if (quote == '>') return true;
    for (; pos_ < b_.size(); ++pos_) {
      const char c = b_[pos_];
      // A slash does not end an unquoted value: "utf-8/" keeps it, and then names no encoding.
      if (IsSpace(c) || c == '>') return true;
      value += Lower(c);
    }
    return false;
  }

  // "Extracting a character encoding from a meta element".
  static std::string CharsetInContent(std::string_view content) {
    for (std::size_t pos = 0;;) {
      pos = content.find("charset", pos);
      if (pos == std::string_view::npos) return {};
      // A "charset" with no '=' after it is passed over and the search goes on from there:
      // "charset x; charset=utf-8" gives "utf-8".
      pos += 7;
      while (pos < content.size() && IsSpace(content[pos])) ++pos;
      if (pos >= content.size() || content[pos] != '=') continue;
      ++pos;
      while (pos < content.size() && IsSpace(content[pos])) ++pos;
      if (pos >= content.size()) return {};
      const char quote = content[pos];
      if (quote == '"' || quote == '\'') {
        const std::size_t end = content.find(quote, pos + 1);
        // A quote that is never closed gives no answer, not the rest of the text.
        if (end == std::string_view::npos) return {};
        return std::string(content.substr(pos + 1, end - pos - 1));
      }
      // An unquoted name ends at a space or semicolon, so "charset=koi8-r; a" gives "koi8-r".
      std::size_t end = pos;
      while (end < content.size() && !IsSpace(content[end]) && content[end] != ';') ++end;
      return std::string(content.substr(pos, end - pos));
    }
  }

  std::string_view b_;
  // Shared by Run, Meta, Attribute and Value, each of which continues where the last one stopped;
  // it never moves back.
  std::size_t pos_ = 0;
};

}  // namespace

std::string EncodingOfLabel(std::string_view label) {
  const std::string key = LowerTrimmed(label);
  const auto* found = std::lower_bound(
      std::begin(kLabels), std::end(kLabels), key,
      [](const Label& entry, const std::string& k) { return entry.label < std::string_view(k); });
  // lower_bound gives the first label not below the key, which need not be equal: "utf" lands on
  // "utf-16" and has to be refused.
  if (found == std::end(kLabels) || found->label != key) return {};
  return std::string(found->encoding);
}

std::string PrescanCharset(std::string_view first_bytes) {
  return Prescan(first_bytes).Run();
}

HtmlCharset ChooseHtmlCharset(std::string_view first_bytes, std::string_view transport,
                              std::string_view guess) {
  HtmlCharset chosen;
  // The mark's length is returned so that the caller can drop those bytes before decoding; the
  // sources below have no mark and return 0.
  if (first_bytes.starts_with("\xEF\xBB\xBF")) {
    return {"UTF-8", HtmlCharset::Source::kMark, 3};
  }
  if (first_bytes.starts_with("\xFF\xFE")) return {"UTF-16LE", HtmlCharset::Source::kMark, 2};
  if (first_bytes.starts_with("\xFE\xFF")) return {"UTF-16BE", HtmlCharset::Source::kMark, 2};
  if (std::string name = EncodingOfLabel(transport); !name.empty()) {
    // x-user-defined is a known label but is replaced here, in the prescan and for the guess, so
    // this function never returns it.
    return {name == "x-user-defined" ? "windows-1252" : name, HtmlCharset::Source::kTransport, 0};
  }
  if (std::string name = PrescanCharset(first_bytes); !name.empty()) {
    return {name, HtmlCharset::Source::kMeta, 0};
  }
  std::string name = EncodingOfLabel(guess);
  if (name.empty() || name == "x-user-defined") name = "windows-1252";
  return {name, HtmlCharset::Source::kGuess, 0};
}

}  // namespace brenfold::full_text
