/*
 * Turns HTML bytes into plain text with a state machine that can stop and resume at any byte. Feed
 * skips runs that a state treats alike and gives the other bytes to Step, which passes them to the
 * helper for that group of states; a false result means the same byte is read again in the new
 * state. Decoded text goes through Text, which drops what is hidden and gathers the rest in out_
 * until Flush calls the sink. Finished tags go through EmitTag, which may change the state again.
 * Finish must follow the last Feed, or held text never reaches the sink.
 */
#include "indexing/full_text/html_text.h"

#include <array>
#include <utility>

#include "indexing/full_text/html_text_states.h"
#include "indexing/full_text/named_references.h"
#include "platform/code_page.h"

namespace brenfold::full_text {

namespace {

using State = HtmlTextExtractor::State;
using namespace markup;

// Between calls out_ holds fewer bytes than this; a longer single run bypasses it.
constexpr std::size_t kFlushAt = 16 * 1024;
// Longer names than this are no element that matters here.
constexpr std::size_t kLongestTagName = 16;

// The bytes that end a run of a state that consumes everything else alike.
using Stops = std::array<bool, 256>;
constexpr Stops StopsAt(std::string_view bytes) {
  Stops stops{};
  // A plain char may be negative for bytes from 0x80 up; the cast keeps the index within 0 to 255.
  for (char c : bytes) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}
// The length is given because a view made from the bare literal would end at the NUL and lose it
// as a stop.
constexpr Stops kDataStops = StopsAt(std::string_view("<&\0", 3));
constexpr Stops kRawStops = StopsAt(std::string_view("<\0", 2));
constexpr Stops kNulStops = StopsAt(std::string_view("\0", 1));
constexpr Stops kCdataStops = StopsAt(std::string_view("]\0", 2));
constexpr Stops kCommentStops = StopsAt("<-");
constexpr Stops kTagEndStops = StopsAt(">");
constexpr Stops kDoubleQuoteStops = StopsAt("\"");
constexpr Stops kSingleQuoteStops = StopsAt("'");

// A state may have a table only if Step would stay in it, with no other effect than text, for each
// byte not in the table. A byte that Step must act on but the table lacks would be run over
// unseen. States without a table are stepped byte by byte.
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
  // Runs of the other states with a table, such as comments, script and quoted attribute values,
  // are passed over and dropped.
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
    // The stops are all ASCII, so the bytes of a multi-byte UTF-8 character never match one and
    // pass through in the run unchanged.
    if (const Stops* stops = StopsOf(state_)) {
      const auto* const run = p;
      while (p < end && !(*stops)[*p]) ++p;
      if (p > run && RunIsText(state_)) {
        Text(std::string_view(reinterpret_cast<const char*>(run),
                              static_cast<std::size_t>(p - run)));
      }
      // The piece ended within the run. The state is kept, so the next Feed goes on from here.
      if (p == end) break;
    }
    // A byte that is not consumed comes round again under the new state, with that state's own
    // stop table. Each false result therefore has to come with a change of state, or this loop
    // would not end.
    if (Step(*p)) ++p;
  }
}

void HtmlTextExtractor::Replay(std::string_view bytes) {
  // Plays the part of Feed's loop for bytes that were already consumed while a declaration was
  // being matched, so each one is stepped until some state takes it.
  for (char c : bytes) {
    while (!Step(static_cast<unsigned char>(c))) {
    }
  }
}

bool HtmlTextExtractor::Step(unsigned char c) {
  switch (state_) {
    case State::kData:
      if (c == '&') {
        // References are decoded in data and RCDATA alone, so these are the two values that
        // return_state_ takes.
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
      // The held ']' was text after all. The current byte is read again as CDATA content, where it
      // may be a NUL that needs replacing.
      Text(']');
      state_ = State::kCdata;
      return false;
    case State::kCdataEnd:
      if (c == ']') {
        // With three or more brackets only the last two can belong to the end mark, so the oldest
        // is released: "a]]]>" gives "a]".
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
      // The bytes are collected for as long as they begin one of the three known openings, so this
      // never holds more than seven, the length of "doctype" and of "[CDATA[".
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
        // Moved to a local first, since Replay steps the machine again. For "<!do>" the mismatch
        // comes at '>', and replaying "do>" as a bogus comment lets that '>' end it.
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
  // These comparisons rely on the order of the State enumerators. The switch above has already
  // taken the states outside the four helpers' groups, so the upper bound of each group is enough.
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
        // The letter is left unconsumed so that kTagName stores it as the first of the name.
        StartTagName(false);
        return false;
      }
      if (c == '?') {
        state_ = State::kBogusComment;
        return false;
      }
      // A '<' before anything else is plain text, as in "a < b". The byte after it is read again
      // as data, so in "<<b>" the second '<' still opens a tag.
      Text('<');
      state_ = State::kData;
      return false;
    case State::kEndTagOpen:
      if (IsAlpha(c)) {
        StartTagName(true);
        return false;
      }
      // "</>" vanishes altogether; any other non-letter starts a bogus comment, which reads this
      // byte again.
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
      // Consuming the '=' here keeps it from being taken in kAttributeName as the sign that a
      // value follows.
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
        // Only a space or '>' ends an unquoted value, so the '/' in "<a b=c/>" belongs to the
        // value and the tag is not self-closing.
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
      // The '/' counts only directly before '>'. Otherwise it is ignored and this byte goes on as
      // part of the attributes.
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
      // Text is called while state_ is still a raw state, so TextShown judges the '<' by
      // raw_shown_ like the content around it.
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
    // Kept in its original case, because it goes out as text if the name does not match. Within
    // title, "</titles" gives up at the sixth letter, which bounds pending_ at one more than the
    // name's length.
    pending_ += static_cast<char>(c);
    if (pending_.size() <= raw_name_.size()) return true;
    // Longer than the element's name: text, as the rest of the letters are.
    Text("</");
    Text(pending_);
    state_ = raw;
    return true;
  }
  // Only the end tag of the open element leaves raw text. The delimiter is read again in kTagName,
  // so attributes and '>' are handled as in any other tag.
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
      // The byte is read again in the state that the reference interrupted, so the second '&' of
      // "&&" can begin a reference of its own.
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
      // The byte that ends the name is not part of it: in "&amp<b>" the '<' must still open a tag.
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
        // Once past 0x10FFFF the number stays at 0x110000, however many digits follow. The largest
        // value still multiplied is 0x10FFFF, and times 16 plus 15 it is 0x10FFFFFF, which fits 32
        // bits.
        number_ =
            number_ > 0x10FFFF ? 0x110000 : number_ * base + static_cast<std::uint32_t>(digit);
        return true;
      }
      FinishNumericReference();
      state_ = return_state_;
      // A ';' belongs to the reference and is swallowed; any other byte is read again, so "&#65 b"
      // gives "A b".
      return c == ';';
    }
    default: return true;
  }
}

void HtmlTextExtractor::FinishNamedReference() {
  std::size_t length = 0;
  // The lookup may match just the front of what was collected, with length telling how much. For
  // "notit;" the name "not" is decoded and "it;" follows as text.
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
  // Zero, surrogates and numbers past the last code point have no character of their own and
  // become U+FFFD.
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
    c = 0xFFFD;
  } else if (c >= 0x80 && c < 0xA0) {
    // For example, 128 is index 0 and gives U+20AC, the euro sign.
    c = kC1Replacements[c - 0x80];
  }
  CodePoint(c);
}

// Resets what the previous tag left behind. The raw text and script states start their end tags
// here too, then fill in tag_ themselves.
void HtmlTextExtractor::StartTagName(bool end_tag) {
  tag_.clear();
  tag_too_long_ = false;
  end_tag_ = end_tag;
  self_closing_ = false;
  state_ = State::kTagName;
}

void HtmlTextExtractor::EmitTag() {
  // Set before the handlers run, because StartTag may replace it with a raw text, script or
  // plaintext state. Set afterwards, it would undo that switch.
  state_ = State::kData;
  if (tag_too_long_) tag_ += '\x01';  // matches no element, foreign ones too
  end_tag_ ? EndTag() : StartTag();
}

bool HtmlTextExtractor::TextShown() const {
  // Only these states can lie in an element whose text is hidden by raw_shown_. All others,
  // references included, depend on foreign content alone.
  if (state_ == State::kRawText || state_ == State::kRawLessThan ||
      state_ == State::kRawEndTagOpen || state_ == State::kRawEndTagName) {
    return raw_shown_ && !foreign_hidden_;
  }
  return !foreign_hidden_;
}

void HtmlTextExtractor::Text(std::string_view text) {
  if (text.empty() || !TextShown()) return;
  // Cleared only by text that is really kept, so hidden text between two breaks does not produce a
  // second '\n'.
  broken_ = false;
  if (out_.size() + text.size() < kFlushAt) {
    out_ += text;
    return;
  }
  // What is waiting goes out first to keep the document's order. With 16000 bytes held and 500
  // arriving, the 16000 are flushed and the 500 start the next batch.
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
  // Breaks with no shown text between them collapse into one '\n', and as broken_ starts out true
  // none is put before the first text.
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
  // The pieces are written before state_ is reset, since TextShown still needs to know whether
  // they stood in hidden raw text. Unfinished tags, comments and declarations leave nothing.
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
