#include "indexing/full_text/html_text.h"

#include <array>
#include <utility>

#include "indexing/full_text/html_elements.h"
#include "indexing/full_text/named_references.h"
#include "platform/code_page.h"

namespace brenfold::full_text {

enum class HtmlTextExtractor::State : std::uint8_t {
  kData,
  kRcdata,
  kRawText,
  kScriptData,
  kPlaintext,
  kTagOpen,
  kEndTagOpen,
  kTagName,
  kBeforeAttributeName,
  kAttributeName,
  kAfterAttributeName,
  kBeforeAttributeValue,
  kAttributeValueDouble,
  kAttributeValueSingle,
  kAttributeValueUnquoted,
  kAfterAttributeValueQuoted,
  kSelfClosingStartTag,
  kRawLessThan,  // RCDATA and RAWTEXT alike
  kRawEndTagOpen,
  kRawEndTagName,
  kScriptLessThan,
  kScriptEndTagOpen,
  kScriptEndTagName,
  kScriptEscapeStart,
  kScriptEscapeStartDash,
  kScriptEscaped,
  kScriptEscapedDash,
  kScriptEscapedDashDash,
  kScriptEscapedLessThan,
  kScriptEscapedEndTagOpen,
  kScriptEscapedEndTagName,
  kScriptDoubleEscapeStart,
  kScriptDoubleEscaped,
  kScriptDoubleEscapedDash,
  kScriptDoubleEscapedDashDash,
  kScriptDoubleEscapedLessThan,
  kScriptDoubleEscapeEnd,
  kMarkupDeclarationOpen,
  kBogusComment,
  kDoctype,
  kCommentStart,
  kCommentStartDash,
  kComment,
  kCommentLessThan,
  kCommentLessThanBang,
  kCommentLessThanBangDash,
  kCommentLessThanBangDashDash,
  kCommentEndDash,
  kCommentEnd,
  kCommentEndBang,
  kCdata,
  kCdataBracket,
  kCdataEnd,
  kReference,  // after '&'
  kNamedReference,
  kNumericReference,  // after "&#"
  kHexStart,
  kHex,
  kDecimal,
  kCount,
};

namespace {

using State = HtmlTextExtractor::State;

constexpr std::size_t kFlushAt = 16 * 1024;
// Longer names than this are no element that matters here.
constexpr std::size_t kLongestTagName = 16;
constexpr std::size_t kForeignDepth = 256;
constexpr std::size_t kHtmlInIntegrationPoint = 64;

bool IsAlpha(unsigned char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool IsAlnum(unsigned char c) {
  return IsAlpha(c) || IsDigit(c);
}
int HexValue(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}
// Carriage returns count as line feeds, as the input stream's preprocessing makes them.
bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
char Lower(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

bool EqualsLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

// The bytes that end a run of a state that consumes everything else alike.
using Stops = std::array<bool, 256>;
constexpr Stops StopsAt(std::string_view bytes) {
  Stops stops{};
  for (char c : bytes) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}
constexpr Stops kDataStops = StopsAt(std::string_view("<&\0", 3));
constexpr Stops kRawStops = StopsAt(std::string_view("<\0", 2));
constexpr Stops kNulStops = StopsAt(std::string_view("\0", 1));
constexpr Stops kCdataStops = StopsAt(std::string_view("]\0", 2));
constexpr Stops kCommentStops = StopsAt("<-");
constexpr Stops kTagEndStops = StopsAt(">");
constexpr Stops kDoubleQuoteStops = StopsAt("\"");
constexpr Stops kSingleQuoteStops = StopsAt("'");

const Stops* StopsOf(State state) {
  switch (state) {
    case State::kData:
    case State::kRcdata: return &kDataStops;
    case State::kRawText:
    case State::kScriptData: return &kRawStops;
    case State::kPlaintext: return &kNulStops;
    case State::kCdata: return &kCdataStops;
    case State::kComment:
    case State::kScriptEscaped:
    case State::kScriptDoubleEscaped: return &kCommentStops;
    case State::kBogusComment:
    case State::kDoctype: return &kTagEndStops;
    case State::kAttributeValueDouble: return &kDoubleQuoteStops;
    case State::kAttributeValueSingle: return &kSingleQuoteStops;
    default: return nullptr;
  }
}

// The text that a run of the state is.
bool RunIsText(State state) {
  return state == State::kData || state == State::kRcdata || state == State::kRawText ||
         state == State::kPlaintext || state == State::kCdata;
}

// What a numeric reference to a C1 control stands for: the windows-1252 character of that
// byte, where there is one.
constexpr char32_t kC1Replacements[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

}  // namespace

HtmlTextExtractor::HtmlTextExtractor(TextSink sink)
    : sink_(std::move(sink)),
      state_(State::kData),
      return_state_(State::kData),
      raw_state_(State::kRawText) {}

void HtmlTextExtractor::Feed(std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = p + utf8.size();
  while (p < end) {
    if (const Stops* stops = StopsOf(state_)) {
      const auto* const run = p;
      while (p < end && !(*stops)[*p]) ++p;
      if (p > run && RunIsText(state_)) {
        Text(std::string_view(reinterpret_cast<const char*>(run),
                              static_cast<std::size_t>(p - run)));
      }
      if (p == end) break;
    }
    if (Step(*p)) ++p;
  }
}

void HtmlTextExtractor::Replay(std::string_view bytes) {
  for (char c : bytes) {
    while (!Step(static_cast<unsigned char>(c))) {
    }
  }
}

bool HtmlTextExtractor::Step(unsigned char c) {
  switch (state_) {
    case State::kData:
      if (c == '&') {
        return_state_ = State::kData;
        state_ = State::kReference;
      } else if (c == '<') {
        state_ = State::kTagOpen;
      } else if (c != 0) {  // the tree drops NUL from the body's text
        Text(static_cast<char>(c));
      }
      return true;
    case State::kRcdata:
      if (c == '&') {
        return_state_ = State::kRcdata;
        state_ = State::kReference;
      } else if (c == '<') {
        state_ = State::kRawLessThan;
      } else {
        c == 0 ? CodePoint(0xFFFD) : Text(static_cast<char>(c));
      }
      return true;
    case State::kRawText:
      if (c == '<') {
        state_ = State::kRawLessThan;
      } else {
        c == 0 ? CodePoint(0xFFFD) : Text(static_cast<char>(c));
      }
      return true;
    case State::kPlaintext: c == 0 ? CodePoint(0xFFFD) : Text(static_cast<char>(c)); return true;
    case State::kScriptData:
      if (c == '<') state_ = State::kScriptLessThan;
      return true;
    case State::kCdata:
      if (c == ']') {
        state_ = State::kCdataBracket;
      } else {
        c == 0 ? CodePoint(0xFFFD) : Text(static_cast<char>(c));
      }
      return true;
    case State::kCdataBracket:
      if (c == ']') {
        state_ = State::kCdataEnd;
        return true;
      }
      Text(']');
      state_ = State::kCdata;
      return false;
    case State::kCdataEnd:
      if (c == ']') {
        Text(']');
        return true;
      }
      if (c == '>') {
        state_ = State::kData;
        return true;
      }
      Text("]]");
      state_ = State::kCdata;
      return false;
    case State::kMarkupDeclarationOpen: {
      declaration_ += static_cast<char>(c);
      const std::string_view d = declaration_;
      const bool cdata_allowed = CdataAllowed();
      if (d == "--") {
        state_ = State::kCommentStart;
      } else if (EqualsLower(d, "doctype")) {
        state_ = State::kDoctype;
      } else if (cdata_allowed && d == "[CDATA[") {
        state_ = State::kCdata;
      } else if (!(d == std::string_view("--").substr(0, d.size()) ||
                   EqualsLower(d, std::string_view("doctype").substr(0, d.size())) ||
                   (cdata_allowed && d == std::string_view("[CDATA[").substr(0, d.size())))) {
        // No declaration that the tokenizer knows: a bogus comment from the '!' on.
        state_ = State::kBogusComment;
        std::string replayed = std::move(declaration_);
        declaration_.clear();
        Replay(replayed);
      }
      return true;
    }
    case State::kBogusComment:
    case State::kDoctype:
      // Every doctype state ends at '>', in a quoted identifier too.
      if (c == '>') state_ = State::kData;
      return true;
    case State::kReference:
    case State::kNamedReference:
    case State::kNumericReference:
    case State::kHexStart:
    case State::kHex:
    case State::kDecimal: return StepReference(c);
    default: break;
  }
  if (state_ <= State::kSelfClosingStartTag) return StepTag(c);
  if (state_ <= State::kRawEndTagName) return StepRawText(c);
  if (state_ <= State::kScriptDoubleEscapeEnd) return StepScript(c);
  return StepComment(c);
}

bool HtmlTextExtractor::StepTag(unsigned char c) {
  switch (state_) {
    case State::kTagOpen:
      if (c == '!') {
        declaration_.clear();
        state_ = State::kMarkupDeclarationOpen;
        return true;
      }
      if (c == '/') {
        state_ = State::kEndTagOpen;
        return true;
      }
      if (IsAlpha(c)) {
        StartTagName(false);
        return false;
      }
      if (c == '?') {
        state_ = State::kBogusComment;
        return false;
      }
      Text('<');
      state_ = State::kData;
      return false;
    case State::kEndTagOpen:
      if (IsAlpha(c)) {
        StartTagName(true);
        return false;
      }
      state_ = c == '>' ? State::kData : State::kBogusComment;
      return c == '>';
    case State::kTagName:
      if (IsSpace(c)) {
        state_ = State::kBeforeAttributeName;
      } else if (c == '/') {
        state_ = State::kSelfClosingStartTag;
      } else if (c == '>') {
        EmitTag();
      } else if (tag_.size() < kLongestTagName) {
        tag_ += Lower(c);
      } else {
        tag_too_long_ = true;
      }
      return true;
    case State::kBeforeAttributeName:
      if (IsSpace(c)) return true;
      if (c == '/' || c == '>') {
        state_ = State::kAfterAttributeName;
        return false;
      }
      state_ = State::kAttributeName;
      return c == '=';  // "=" starts a name of its own
    case State::kAttributeName:
      if (IsSpace(c) || c == '/' || c == '>') {
        state_ = State::kAfterAttributeName;
        return false;
      }
      if (c == '=') state_ = State::kBeforeAttributeValue;
      return true;
    case State::kAfterAttributeName:
      if (IsSpace(c)) return true;
      if (c == '/') {
        state_ = State::kSelfClosingStartTag;
      } else if (c == '=') {
        state_ = State::kBeforeAttributeValue;
      } else if (c == '>') {
        EmitTag();
      } else {
        state_ = State::kAttributeName;
        return false;
      }
      return true;
    case State::kBeforeAttributeValue:
      if (IsSpace(c)) return true;
      if (c == '"') {
        state_ = State::kAttributeValueDouble;
      } else if (c == '\'') {
        state_ = State::kAttributeValueSingle;
      } else if (c == '>') {
        EmitTag();
      } else {
        state_ = State::kAttributeValueUnquoted;
        return false;
      }
      return true;
    case State::kAttributeValueDouble:
      if (c == '"') state_ = State::kAfterAttributeValueQuoted;
      return true;
    case State::kAttributeValueSingle:
      if (c == '\'') state_ = State::kAfterAttributeValueQuoted;
      return true;
    case State::kAttributeValueUnquoted:
      if (IsSpace(c)) {
        state_ = State::kBeforeAttributeName;
      } else if (c == '>') {
        EmitTag();
      }
      return true;
    case State::kAfterAttributeValueQuoted:
      if (IsSpace(c)) {
        state_ = State::kBeforeAttributeName;
      } else if (c == '/') {
        state_ = State::kSelfClosingStartTag;
      } else if (c == '>') {
        EmitTag();
      } else {
        state_ = State::kBeforeAttributeName;
        return false;
      }
      return true;
    case State::kSelfClosingStartTag:
      if (c == '>') {
        self_closing_ = true;
        EmitTag();
        return true;
      }
      state_ = State::kBeforeAttributeName;
      return false;
    default: return true;
  }
}

bool HtmlTextExtractor::StepRawText(unsigned char c) {
  const State raw = raw_state_;
  switch (state_) {
    case State::kRawLessThan:
      if (c == '/') {
        pending_.clear();
        state_ = State::kRawEndTagOpen;
        return true;
      }
      Text('<');
      state_ = raw;
      return false;
    case State::kRawEndTagOpen:
      if (IsAlpha(c)) {
        state_ = State::kRawEndTagName;
        return false;
      }
      Text("</");
      state_ = raw;
      return false;
    default: break;  // kRawEndTagName
  }
  if (IsAlpha(c)) {
    pending_ += static_cast<char>(c);
    if (pending_.size() <= raw_name_.size()) return true;
    // Longer than the element's name: text, as the rest of the letters are.
    Text("</");
    Text(pending_);
    state_ = raw;
    return true;
  }
  if ((IsSpace(c) || c == '/' || c == '>') && EqualsLower(pending_, raw_name_)) {
    StartTagName(true);
    tag_ = raw_name_;
    state_ = State::kTagName;
    return false;
  }
  Text("</");
  Text(pending_);
  state_ = raw;
  return false;
}

bool HtmlTextExtractor::StepScript(unsigned char c) {
  // Script data is never text: only where it ends matters.
  const auto end_tag_name = [this, c](State fallback) {
    if (IsAlpha(c)) {
      pending_ += static_cast<char>(c);
      if (pending_.size() > 6) state_ = fallback;
      return true;
    }
    if ((IsSpace(c) || c == '/' || c == '>') && EqualsLower(pending_, "script")) {
      StartTagName(true);
      tag_.assign(std::string_view("script"));
      state_ = State::kTagName;
      return false;
    }
    state_ = fallback;
    return false;
  };
  const auto double_escape_edge = [this, c](State on_script, State otherwise) {
    if (IsSpace(c) || c == '/' || c == '>') {
      state_ = EqualsLower(pending_, "script") ? on_script : otherwise;
      return true;
    }
    if (IsAlpha(c)) {
      if (pending_.size() < 7) pending_ += static_cast<char>(c);
      return true;
    }
    state_ = otherwise;
    return false;
  };
  // The escaped and double-escaped states alike: "-", "--" and "-->" that returns to script
  // data.
  const auto escaped_dashes = [this, c](State escaped, State dash, State dash_dash,
                                        State less_than) {
    if (c == '<') {
      state_ = less_than;
    } else if (c == '-') {
      state_ = state_ == escaped ? dash : dash_dash;
    } else {
      state_ = c == '>' && state_ == dash_dash ? State::kScriptData : escaped;
    }
    return true;
  };
  switch (state_) {
    case State::kScriptLessThan:
      if (c == '/') {
        pending_.clear();
        state_ = State::kScriptEndTagOpen;
        return true;
      }
      if (c == '!') {
        state_ = State::kScriptEscapeStart;
        return true;
      }
      state_ = State::kScriptData;
      return false;
    case State::kScriptEndTagOpen:
      state_ = IsAlpha(c) ? State::kScriptEndTagName : State::kScriptData;
      return false;
    case State::kScriptEndTagName: return end_tag_name(State::kScriptData);
    case State::kScriptEscapeStart:
      if (c == '-') {
        state_ = State::kScriptEscapeStartDash;
        return true;
      }
      state_ = State::kScriptData;
      return false;
    case State::kScriptEscapeStartDash:
      if (c == '-') {
        state_ = State::kScriptEscapedDashDash;
        return true;
      }
      state_ = State::kScriptData;
      return false;
    case State::kScriptEscaped:
    case State::kScriptEscapedDash:
    case State::kScriptEscapedDashDash:
      return escaped_dashes(State::kScriptEscaped, State::kScriptEscapedDash,
                            State::kScriptEscapedDashDash, State::kScriptEscapedLessThan);
    case State::kScriptEscapedLessThan:
      if (c == '/') {
        pending_.clear();
        state_ = State::kScriptEscapedEndTagOpen;
        return true;
      }
      pending_.clear();
      state_ = IsAlpha(c) ? State::kScriptDoubleEscapeStart : State::kScriptEscaped;
      return false;
    case State::kScriptEscapedEndTagOpen:
      state_ = IsAlpha(c) ? State::kScriptEscapedEndTagName : State::kScriptEscaped;
      return false;
    case State::kScriptEscapedEndTagName: return end_tag_name(State::kScriptEscaped);
    case State::kScriptDoubleEscapeStart:
      return double_escape_edge(State::kScriptDoubleEscaped, State::kScriptEscaped);
    case State::kScriptDoubleEscaped:
    case State::kScriptDoubleEscapedDash:
    case State::kScriptDoubleEscapedDashDash:
      return escaped_dashes(State::kScriptDoubleEscaped, State::kScriptDoubleEscapedDash,
                            State::kScriptDoubleEscapedDashDash,
                            State::kScriptDoubleEscapedLessThan);
    case State::kScriptDoubleEscapedLessThan:
      if (c == '/') {
        pending_.clear();
        state_ = State::kScriptDoubleEscapeEnd;
        return true;
      }
      state_ = State::kScriptDoubleEscaped;
      return false;
    case State::kScriptDoubleEscapeEnd:
      return double_escape_edge(State::kScriptEscaped, State::kScriptDoubleEscaped);
    default: return true;
  }
}

bool HtmlTextExtractor::StepComment(unsigned char c) {
  // A comment's text is never kept: only where it ends matters.
  switch (state_) {
    case State::kCommentStart:
      if (c == '-') {
        state_ = State::kCommentStartDash;
        return true;
      }
      state_ = c == '>' ? State::kData : State::kComment;  // "<!-->" ends at once
      return c == '>';
    case State::kCommentStartDash:
      if (c == '-') {
        state_ = State::kCommentEnd;
        return true;
      }
      state_ = c == '>' ? State::kData : State::kComment;
      return c == '>';
    case State::kComment:
      if (c == '<') state_ = State::kCommentLessThan;
      if (c == '-') state_ = State::kCommentEndDash;
      return true;
    case State::kCommentLessThan:
      if (c == '!') {
        state_ = State::kCommentLessThanBang;
        return true;
      }
      if (c == '<') return true;
      state_ = State::kComment;
      return false;
    case State::kCommentLessThanBang:
      if (c == '-') {
        state_ = State::kCommentLessThanBangDash;
        return true;
      }
      state_ = State::kComment;
      return false;
    case State::kCommentLessThanBangDash:
      if (c == '-') {
        state_ = State::kCommentLessThanBangDashDash;
        return true;
      }
      state_ = State::kCommentEndDash;
      return false;
    case State::kCommentLessThanBangDashDash: state_ = State::kCommentEnd; return false;
    case State::kCommentEndDash:
      if (c == '-') {
        state_ = State::kCommentEnd;
        return true;
      }
      state_ = State::kComment;
      return false;
    case State::kCommentEnd:
      if (c == '>') {
        state_ = State::kData;
      } else if (c == '!') {
        state_ = State::kCommentEndBang;
      } else if (c != '-') {
        state_ = State::kComment;
        return false;
      }
      return true;
    case State::kCommentEndBang:
      if (c == '-') {
        state_ = State::kCommentEndDash;
        return true;
      }
      if (c == '>') {
        state_ = State::kData;
        return true;
      }
      state_ = State::kComment;
      return false;
    default: return true;
  }
}

bool HtmlTextExtractor::StepReference(unsigned char c) {
  switch (state_) {
    case State::kReference:
      if (IsAlnum(c)) {
        reference_.clear();
        state_ = State::kNamedReference;
        return false;
      }
      if (c == '#') {
        reference_.assign(1, '#');
        number_ = 0;
        state_ = State::kNumericReference;
        return true;
      }
      Text('&');
      state_ = return_state_;
      return false;
    case State::kNamedReference:
      if (IsAlnum(c) || c == ';') {
        reference_ += static_cast<char>(c);
        // No name is longer: what follows is text.
        if (c == ';' || reference_.size() == kLongestReferenceName) {
          FinishNamedReference();
          state_ = return_state_;
        }
        return true;
      }
      FinishNamedReference();
      state_ = return_state_;
      return false;
    case State::kNumericReference:
      if (c == 'x' || c == 'X') {
        reference_ += static_cast<char>(c);
        state_ = State::kHexStart;
        return true;
      }
      if (IsDigit(c)) {
        state_ = State::kDecimal;
        return false;
      }
      Text("&#");
      state_ = return_state_;
      return false;
    case State::kHexStart:
      if (HexValue(c) >= 0) {
        state_ = State::kHex;
        return false;
      }
      Text('&');
      Text(reference_);
      state_ = return_state_;
      return false;
    case State::kHex:
    case State::kDecimal: {
      const int digit = state_ == State::kHex ? HexValue(c) : (IsDigit(c) ? c - '0' : -1);
      if (digit >= 0) {
        const std::uint32_t base = state_ == State::kHex ? 16 : 10;
        number_ =
            number_ > 0x10FFFF ? 0x110000 : number_ * base + static_cast<std::uint32_t>(digit);
        return true;
      }
      FinishNumericReference();
      state_ = return_state_;
      return c == ';';
    }
    default: return true;
  }
}

void HtmlTextExtractor::FinishNamedReference() {
  std::size_t length = 0;
  const NamedReference* found = LongestNamedReference(reference_, &length);
  if (found == nullptr) {
    Text('&');
    Text(reference_);
    return;
  }
  CodePoint(found->first);
  if (found->second != 0) CodePoint(found->second);
  Text(std::string_view(reference_).substr(length));
}

void HtmlTextExtractor::FinishNumericReference() {
  char32_t c = number_;
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
    c = 0xFFFD;
  } else if (c >= 0x80 && c < 0xA0) {
    c = kC1Replacements[c - 0x80];
  }
  CodePoint(c);
}

void HtmlTextExtractor::StartTagName(bool end_tag) {
  tag_.clear();
  tag_too_long_ = false;
  end_tag_ = end_tag;
  self_closing_ = false;
  state_ = State::kTagName;
}

void HtmlTextExtractor::EmitTag() {
  state_ = State::kData;
  if (tag_too_long_) tag_ += '\x01';  // matches no element, foreign ones too
  end_tag_ ? EndTag() : StartTag();
}

bool HtmlTextExtractor::InForeign() const {
  return !foreign_.empty() || foreign_overflow_ > 0;
}

// CDATA sections belong to SVG and MathML elements, not to HTML ones inside their
// integration points.
bool HtmlTextExtractor::CdataAllowed() const {
  if (foreign_overflow_ > 0) return true;
  return !foreign_.empty() &&
         !(foreign_.back().integration_point && !foreign_.back().html_open.empty());
}

void HtmlTextExtractor::LeaveForeignContent() {
  // The elements it closes end there, as their end tags would.
  if (foreign_overflow_ > 0 || (!foreign_.empty() && !foreign_.back().integration_point)) {
    Break();
  }
  foreign_overflow_ = 0;
  while (!foreign_.empty() && !foreign_.back().integration_point) foreign_.pop_back();
  ForeignChanged();
}

void HtmlTextExtractor::ForeignChanged() {
  foreign_hidden_ = false;
  for (const ForeignElement& element : foreign_) foreign_hidden_ |= element.hidden;
}

void HtmlTextExtractor::StartTag() {
  const std::uint8_t traits = TraitsOf(tag_);
  if (InForeign() && (foreign_overflow_ > 0 || !foreign_.back().integration_point)) {
    if ((traits & kLeavesForeign) == 0) {
      // A foreign element: its content is foreign too, whatever its name.
      Break();
      if (self_closing_) return;
      if (foreign_.size() == kForeignDepth || foreign_overflow_ > 0) {
        ++foreign_overflow_;
        return;
      }
      const bool svg = foreign_.back().svg;
      const bool integration_point =
          svg ? (tag_ == "foreignobject" || tag_ == "desc" || tag_ == "title")
              : (tag_ == "mi" || tag_ == "mo" || tag_ == "mn" || tag_ == "ms" || tag_ == "mtext");
      const bool hidden = tag_ == "script" || tag_ == "style";
      foreign_.push_back({tag_, integration_point, svg, hidden, {}});
      foreign_hidden_ |= hidden;
      return;
    }
    LeaveForeignContent();
  }
  if (traits & kBreaksWords) Break();
  if (!foreign_.empty() && foreign_overflow_ == 0 && (traits & kVoid) == 0 && tag_ != "svg" &&
      tag_ != "math") {
    // The HTML content of an integration point, as far as the bound allows.
    std::vector<std::string>& open = foreign_.back().html_open;
    if (open.size() < kHtmlInIntegrationPoint) open.push_back(tag_);
  }
  if (tag_ == "svg" || tag_ == "math") {
    if (!self_closing_ && foreign_.size() < kForeignDepth) {
      foreign_.push_back({tag_, false, tag_ == "svg", false, {}});
    }
    return;
  }
  // An HTML element that switches the tokenizer: its self-closing flag changes nothing.
  if (traits & kScriptContent) {
    state_ = State::kScriptData;
  } else if (traits & (kHiddenRawText | kShownRawText | kReplaceableText)) {
    raw_shown_ = (traits & (kShownRawText | kReplaceableText)) != 0;
    state_ = traits & kReplaceableText ? State::kRcdata : State::kRawText;
    raw_state_ = state_;
  } else if (traits & kPlainText) {
    raw_shown_ = true;
    state_ = State::kPlaintext;
  } else {
    return;
  }
  raw_name_ = tag_;
}

void HtmlTextExtractor::EndTag() {
  const bool closes_raw_text = raw_name_ == tag_;
  if (closes_raw_text) {
    raw_name_.clear();
    raw_shown_ = false;
  }
  // Inside HTML content of an integration point, an end tag is HTML's: it closes no SVG or
  // MathML element.
  const bool html_inside = foreign_overflow_ == 0 && !foreign_.empty() &&
                           foreign_.back().integration_point && !foreign_.back().html_open.empty();
  if (InForeign() && !html_inside) {
    if (foreign_overflow_ == 0 && !foreign_.back().integration_point &&
        (tag_ == "br" || tag_ == "p")) {
      LeaveForeignContent();
    } else if (foreign_overflow_ > 0) {
      --foreign_overflow_;
      Break();
      return;
    } else {
      for (std::size_t i = foreign_.size(); i-- > 0;) {
        if (foreign_[i].name == tag_) {
          foreign_.resize(i);
          ForeignChanged();
          Break();
          return;
        }
      }
    }
  }
  // An end tag that closes nothing is dropped by the tree and joins the words on either
  // side, as the page shows them: one of a raw-text element that is not open, of an SVG or
  // MathML element outside them.
  const std::uint8_t traits = TraitsOf(tag_);
  constexpr std::uint8_t kRawText =
      kScriptContent | kHiddenRawText | kShownRawText | kReplaceableText | kPlainText;
  if (tag_ == "svg" || tag_ == "math") return;
  if (html_inside) {
    // It closes the HTML element it names, and those opened after it; one it names none
    // of is dropped, as the tree drops it at the integration point.
    std::vector<std::string>& open = foreign_.back().html_open;
    for (std::size_t i = open.size(); i-- > 0;) {
      if (open[i] == tag_) {
        open.resize(i);
        break;
      }
    }
  }
  if ((traits & kRawText) && !closes_raw_text) return;
  if (traits & kBreaksWords) Break();
}

bool HtmlTextExtractor::TextShown() const {
  if (state_ == State::kRawText || state_ == State::kRawLessThan ||
      state_ == State::kRawEndTagOpen || state_ == State::kRawEndTagName) {
    return raw_shown_ && !foreign_hidden_;
  }
  return !foreign_hidden_;
}

void HtmlTextExtractor::Text(std::string_view text) {
  if (text.empty() || !TextShown()) return;
  broken_ = false;
  if (out_.size() + text.size() < kFlushAt) {
    out_ += text;
    return;
  }
  Flush();
  if (text.size() < kFlushAt) {
    out_ += text;
  } else {
    sink_(text);  // a long run goes out as it is
  }
}

void HtmlTextExtractor::CodePoint(char32_t c) {
  code_point_.clear();
  AppendUtf8(code_point_, c);
  Text(code_point_);
}

void HtmlTextExtractor::Break() {
  if (broken_) return;
  broken_ = true;
  out_ += '\n';
  if (out_.size() >= kFlushAt) Flush();
}

void HtmlTextExtractor::Flush() {
  if (out_.empty()) return;
  sink_(out_);
  out_.clear();
}

void HtmlTextExtractor::Finish() {
  switch (state_) {
    case State::kReference: Text('&'); break;
    case State::kNamedReference: FinishNamedReference(); break;
    case State::kNumericReference:
    case State::kHexStart:
      Text('&');
      Text(reference_);
      break;
    case State::kHex:
    case State::kDecimal: FinishNumericReference(); break;
    case State::kTagOpen: Text('<'); break;
    case State::kEndTagOpen: Text("</"); break;
    case State::kRawLessThan: Text('<'); break;
    case State::kRawEndTagOpen: Text("</"); break;
    case State::kRawEndTagName:
      Text("</");
      Text(pending_);
      break;
    case State::kCdataBracket: Text(']'); break;
    case State::kCdataEnd: Text("]]"); break;
    default: break;
  }
  state_ = State::kData;
  Flush();
}

}  // namespace brenfold::full_text
