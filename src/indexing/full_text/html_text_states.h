// What the parts of HtmlTextExtractor share: the tokenizer's states and the tests of
// characters that they make.
#pragma once

#include <cstdint>
#include <string_view>

#include "indexing/full_text/html_text.h"

namespace brenfold::full_text {

// The order carries meaning: Step picks its helper by comparing against kSelfClosingStartTag,
// kRawEndTagName and kScriptDoubleEscapeEnd. A new tag, raw text or script state has to stand
// within its group, or its bytes go to the wrong helper.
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

namespace markup {

inline bool IsAlpha(unsigned char c) {
  // Setting bit 0x20 maps 'A' (0x41) to 'a' (0x61). The neighbours '@' and '[' land on 0x60 and
  // 0x7B, just outside the range, and bytes from 0x80 up stay above it.
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
inline bool IsAlnum(unsigned char c) {
  return IsAlpha(c) || IsDigit(c);
}
inline int HexValue(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  // 'B' becomes 0x62, less 0x61 plus 10, which is 11. As '0' gives 0, callers must test for >= 0.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}
// Carriage returns count as line feeds, as the input stream's preprocessing makes them.
inline bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
inline char Lower(unsigned char c) {
  // Only ASCII letters change, so UTF-8 bytes pass as they are.
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

// Only text is folded; lower must already be in lower case, since a capital in it would never
// match.
inline bool EqualsLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

}  // namespace markup

}  // namespace brenfold::full_text
