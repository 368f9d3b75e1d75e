// The MIME header fields that the part reader needs (RFC 2045, 2046): Content-Type with its
// boundary and charset parameters, and Content-Transfer-Encoding. Parameters may be
// quoted, split and encoded as RFC 2231 has them (boundary*0=, charset*=us-ascii'en'utf-8);
// a charset written as an RFC 2047 encoded word, which some writers do, is decoded too.
// Comments in parentheses are skipped.
#pragma once

#include <string>
#include <string_view>

namespace brenfold::full_text {

struct ContentType {
  std::string type;     // lower case; empty when the field is missing or unreadable
  std::string subtype;  // lower case
  std::string boundary;
  std::string charset;
};

// `value`: the field's value, its folded lines joined.
ContentType ParseContentType(std::string_view value);

// The mechanism, lower case: "base64", "quoted-printable", "7bit", ...
std::string ParseTransferEncoding(std::string_view value);

}  // namespace brenfold::full_text
