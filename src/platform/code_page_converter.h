// Conversion between one narrow code page and Unicode, as the platform provides it: ICU on
// POSIX, MultiByteToWideChar and WideCharToMultiByte on Windows. The core's CodePage is
// built on it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace brenfold::platform {

class CodePageConverter {
 public:
  virtual ~CodePageConverter() = default;
  // The character of `text` that starts at `pos` (a byte of 0x80 or above): its code point
  // and length, or a negative code point for a byte that starts no valid character.
  virtual int Decode(std::string_view text, std::size_t pos, std::size_t* length) const = 0;
  // Appends the code point (0xA0 or above); false, appending nothing, when the code page
  // cannot hold it. Never a best-fit or default character in its place.
  virtual bool Encode(char32_t code_point, std::string& out) const = 0;
  // The byte starts a double-byte character, whose second byte may look like ASCII.
  virtual bool IsLeadByte(unsigned char byte) const = 0;
  // The name a page declares for this code page, as browsers know it ("EUC-JP",
  // "ISO-8859-1", "Shift_JIS", "windows-1252").
  virtual std::string IanaName() const = 0;
};

// The converter for a character set named as the platform's locales name them ("EUC-JP",
// "ISO-8859-1", "windows-1252", "Shift_JIS", "cp932"); nothing for a name the platform
// does not know.
std::unique_ptr<CodePageConverter> OpenCodePage(const std::string& charset);

// The character set is UTF-8, however the platform's locales spell it ("UTF-8", "utf8").
bool NamesUtf8(const std::string& charset);

}  // namespace brenfold::platform
