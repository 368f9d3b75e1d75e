// The character sets of files' text, as the platform knows them: a detector that names the
// character set a text is probably in, and decoders from the character sets it names. ICU
// and uchardet, Mozilla's detector, on POSIX; MLang's detector and MultiByteToWideChar on
// Windows.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace brenfold::platform {

// The character set that `sample`, the beginning of a text that is neither ASCII nor UTF-8,
// is probably in, as OpenTextDecoder knows it; empty when there is no confident answer.
// Windows answers the ANSI code page, where text that is not Unicode lives, where MLang is
// not sure.
std::string DetectCharset(std::string_view sample);
using CharsetDetector = std::string (*)(std::string_view sample);

// Decodes one text, piece by piece, into UTF-8.
class TextDecoder {
 public:
  virtual ~TextDecoder() = default;
  // Appends the characters of `bytes`, the next piece of the text, to `out` as UTF-8; bytes
  // that make no character become U+FFFD. A character split at the end of `bytes` waits for
  // the next piece; `last` tells that none follows.
  virtual void Decode(std::string_view bytes, bool last, std::string& out) = 0;
};

// A decoder for the character set named as DetectCharset names them; nothing for a name
// the platform does not know.
std::unique_ptr<TextDecoder> OpenTextDecoder(const std::string& charset);

}  // namespace brenfold::platform
