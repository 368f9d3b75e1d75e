// The character set of an HTML document's bytes, as the HTML standard decides it: a
// byte-order mark, then the character set its transport names (a MIME part's charset),
// then a <meta charset> or <meta http-equiv="Content-Type"> that the prescan finds in the
// first 1024 bytes, then the caller's guess (the detector's, as previews have it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brenfold::full_text {

// How much of the document the prescan looks at.
inline constexpr std::size_t kPrescanBytes = 1024;

// The encoding that a label names, as the Encoding standard maps labels ("latin1" and
// "us-ascii" are windows-1252, "sjis" is Shift_JIS, "utf-16" is UTF-16LE), in the spelling
// the platform's decoders take; empty for a label that names none.
std::string EncodingOfLabel(std::string_view label);

// The standard's prescan of a document's first bytes (up to kPrescanBytes of them are
// looked at) for a <meta> that declares its character set; empty when none does. A
// declared UTF-16 is UTF-8, since the bytes are ASCII-compatible if the meta was found.
std::string PrescanCharset(std::string_view first_bytes);

struct HtmlCharset {
  enum class Source { kMark, kTransport, kMeta, kGuess };
  std::string charset;
  Source source = Source::kGuess;
  std::size_t mark_length = 0;  // the byte-order mark's bytes, not text
};

// `transport` and `guess` are labels or empty; a label that names no encoding is passed
// over. With no answer at all, windows-1252, the standard's default.
HtmlCharset ChooseHtmlCharset(std::string_view first_bytes, std::string_view transport,
                              std::string_view guess);

}  // namespace brenfold::full_text
