/*
 * Reads two MIME header values leniently, passing over junk instead of failing. Both parsers first
 * strip the comments, then walk the rest with a Cursor. For Content-Type the parameters are
 * gathered by lower-case name, with the pieces of a split one kept by number, and only after the
 * whole value is read are boundary and charset put together, since their pieces may come in any
 * order.
 */
#include "indexing/full_text/mime_header.h"

#include <map>
#include <utility>

namespace brenfold::full_text {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
std::string LowerOf(std::string_view text) {
  std::string out;
  for (char c : text) out += Lower(c);
  return out;
}
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Setting bit 0x20 folds upper case into lower: 'A' (0x41) becomes 'a' (0x61), and 'a' - 'a' +
  // 10 gives 10.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}
bool IsTokenChar(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would end a
  // token; as it is they belong to it.
  return static_cast<unsigned char>(c) > ' ' && c != 0x7F &&
         std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

// The value without its comments, quoted strings kept as they are.
std::string WithoutComments(std::string_view value) {
  std::string out;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quoted) {
      out += c;
      // An escaped character is copied with its backslash, so that \" does not end the string
      // here; Cursor::Value takes the backslash off later.
      if (c == '\\' && i + 1 < value.size()) {
        out += value[++i];
      } else if (c == '"') {
        quoted = false;
      }
    } else if (depth > 0) {
      if (c == '\\') {
        // An escaped parenthesis inside a comment does not change the depth.
        ++i;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      }
    } else if (c == '(') {
      depth = 1;
    } else {
      if (c == '"') quoted = true;
      out += c;
    }
  }
  return out;
}

// Reads a value from left to right. It holds only a view, so the text must outlive it. Apart from
// SkipTo, the reading methods pass over white space first; Token may return an empty string,
// having moved past nothing else, and the caller must then move on itself.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool Done() {
    SkipSpace();
    return pos_ >= text_.size();
  }
  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }
  bool Take(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::string Token() {
    SkipSpace();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsTokenChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }
  // A token or a quoted string; leniently, anything up to the next ';' where neither is.
  std::string Value() {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == '"') {
      std::string out;
      for (++pos_; pos_ < text_.size() && text_[pos_] != '"'; ++pos_) {
        if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
        out += text_[pos_];
      }
      if (pos_ < text_.size()) ++pos_;  // the closing quote, where there is one
      return out;
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ';') ++pos_;
    std::string_view value = text_.substr(start, pos_ - start);
    while (!value.empty() && IsSpace(value.back())) value.remove_suffix(1);
    return std::string(value);
  }
  void SkipTo(char c) {
    while (pos_ < text_.size() && text_[pos_] != c) ++pos_;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hexadecimal digits after it stays as it is: "%2D" gives "-", "%2" stays
    // "%2".
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// RFC 2047's encoded word, "=?charset?B?...?=" or "=?charset?Q?...?=": its bytes. A charset
// name is ASCII, so the word's own charset does not matter.
std::string DecodedWord(const std::string& value) {
  if (!value.starts_with("=?") || !value.ends_with("?=") || value.size() < 8) return value;
  const std::size_t first = value.find('?', 2);
  if (first == std::string::npos || first + 3 > value.size() || value[first + 2] != '?') {
    return value;
  }
  const char kind = Lower(value[first + 1]);
  const std::string_view text =
      std::string_view(value).substr(first + 3, value.size() - 2 - (first + 3));
  std::string out;
  if (kind == 'q') {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '_') {
        // In the Q form '_' stands for a space and =XX for a byte, so "utf=2D8" gives "utf-8".
        out += ' ';
      } else if (text[i] == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                 HexValue(text[i + 2]) >= 0) {
        out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
      } else {
        out += text[i];
      }
    }
  } else if (kind == 'b') {
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
      const auto at =
          std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
              .find(c);
      if (at == std::string_view::npos) continue;
      // Each letter adds six bits, and a byte leaves from the top as soon as eight are there. For
      // "dX" the values 29 and 23 make twelve bits, 1879; shifted right by 4 that is 117, 'u', and
      // four bits wait for the next letter. Older bits above them do no harm, as the mask cuts
      // them off. Padding and junk are skipped by the search above, and bits left at the end are
      // dropped.
      bits = (bits << 6) | static_cast<unsigned>(at);
      count += 6;
      if (count >= 8) {
        count -= 8;
        out += static_cast<char>((bits >> count) & 0xFF);
      }
    }
  } else {
    return value;
  }
  return out;
}

struct Parameter {
  std::string value;  // whole, or the first of RFC 2231's sections
  std::map<int, std::pair<std::string, bool>> sections;  // number: text, percent-encoded
};

// Sections win over a plain value of the same name. The map hands them out in rising number
// whatever their order in the header: 0, 1 and 3 give the text of 0 and 1, and a set without 0
// gives an empty value.
std::string Assembled(const Parameter& parameter) {
  if (parameter.sections.empty()) return DecodedWord(parameter.value);
  std::string out;
  int expected = 0;
  for (const auto& [number, section] : parameter.sections) {
    if (number != expected++) break;  // a gap ends the value
    std::string_view text = section.first;
    if (section.second) {
      // The first encoded section starts with charset'language'.
      if (number == 0) {
        const std::size_t first = text.find('\'');
        const std::size_t second =
            first == std::string_view::npos ? first : text.find('\'', first + 1);
        // "us-ascii'en'utf-8" becomes "utf-8"; with fewer than two quotes the text is kept whole.
        if (second != std::string_view::npos) text.remove_prefix(second + 1);
      }
      out += PercentDecoded(text);
    } else {
      out += text;
    }
  }
  return out;
}

}  // namespace

// The type and subtype are set together or not at all: where either is missing, the result is
// returned empty and no parameter is read.
ContentType ParseContentType(std::string_view value) {
  const std::string text = WithoutComments(value);
  Cursor cursor(text);
  ContentType result;
  const std::string type = LowerOf(cursor.Token());
  if (type.empty() || !cursor.Take('/')) return result;
  const std::string subtype = LowerOf(cursor.Token());
  if (subtype.empty()) return result;
  result.type = type;
  result.subtype = subtype;
  std::map<std::string, Parameter> parameters;
  while (!cursor.Done()) {
    if (!cursor.Take(';')) {
      cursor.SkipTo(';');  // junk before the next parameter
      if (!cursor.Take(';')) break;
    }
    std::string name = LowerOf(cursor.Token());
    if (name.empty() || !cursor.Take('=')) {
      // The ';' itself stays for the next round, which takes it as the start of a parameter.
      cursor.SkipTo(';');
      continue;
    }
    std::string parameter_value = cursor.Value();
    // RFC 2231: name*=, name*0=, name*1*=.
    const std::size_t star = name.find('*');
    if (star == std::string::npos) {
      Parameter& parameter = parameters[name];
      // The first value that is not empty wins: of "charset=a; charset=b" it is a.
      if (parameter.value.empty()) parameter.value = std::move(parameter_value);
      continue;
    }
    const std::string base = name.substr(0, star);
    std::string_view rest = std::string_view(name).substr(star + 1);
    int number = 0;
    bool encoded = false;
    if (rest.empty()) {
      // "name*=" is a value in one encoded piece, held as section 0.
      encoded = true;
    } else {
      std::size_t digits = 0;
      // At most four digits are read, so the number cannot overflow. A fifth one stays in `rest`,
      // and the parameter is then dropped below.
      while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 4) {
        number = number * 10 + (rest[digits] - '0');
        ++digits;
      }
      if (digits == 0) continue;
      rest.remove_prefix(digits);
      if (rest == "*") {
        encoded = true;
      } else if (!rest.empty()) {
        continue;
      }
    }
    Parameter& parameter = parameters[base];
    // emplace keeps the first section of a number, so a repeated one changes nothing.
    parameter.sections.emplace(number, std::make_pair(std::move(parameter_value), encoded));
  }
  if (auto found = parameters.find("boundary"); found != parameters.end()) {
    result.boundary = Assembled(found->second);
  }
  if (auto found = parameters.find("charset"); found != parameters.end()) {
    result.charset = Assembled(found->second);
  }
  return result;
}

std::string ParseTransferEncoding(std::string_view value) {
  const std::string text = WithoutComments(value);
  Cursor cursor(text);
  // The token ends at the first white space or separator, so whatever follows the mechanism is
  // ignored; an empty value gives an empty string.
  return LowerOf(cursor.Token());
}

}  // namespace brenfold::full_text
