// Text at the edge of the Win32 API: brenfold's UTF-8 against the system's UTF-16, and the
// system's wording of an error.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

namespace brenfold::platform {

// Bytes that are not valid UTF-8 become U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);
// A wide name in the ANSI code page as the system's ANSI functions give it: a character the
// code page lacks becomes a look-alike (best fit: é is e in code page 932) or '?'.
std::string WideToAnsi(std::wstring_view wide);
// ANSI bytes as the ANSI functions hand them to the system.
std::wstring AnsiToWide(std::string_view ansi);
// The Windows code page a character set's name stands for ("Shift_JIS", "windows-1252",
// "cp1251", "ISO-8859-5"); 0 for none.
UINT CodePageNumber(std::string_view charset);
// The name browsers and CodePage know a Windows code page by ("UTF-8", "Shift_JIS",
// "windows-1252", "ISO-8859-5"); empty for one without such a name.
std::string CharsetNameOf(UINT code_page);
// The bytes that begin a two-byte character of a double-byte code page; none in others.
std::array<bool, 256> LeadBytesOf(UINT code_page);
// The system's text for an error code (FormatMessageW), in UTF-8, without its line end.
std::string SystemErrorText(DWORD code);

}  // namespace brenfold::platform
