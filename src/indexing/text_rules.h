// The small rules on names and paths that the scan and the page writer share.
//
// The separator is '/'. In every code page a locale can have, '/' and '.' never occur as
// the second byte of a double-byte character, so searching bytes finds whole characters.
#pragma once

#include <string>
#include <string_view>

namespace brenfold {

inline constexpr char kSeparator = '/';
inline constexpr std::string_view kIndexFileName = "mstext.htm";

// Appends a separator unless the text already ends in one; an empty text gets one, so that
// it names the root folder.
std::string WithTrailingSeparator(std::string_view path);

// The part from the last '.', the '.' included, provided no separator follows it.
std::string_view ExtensionOf(std::string_view path);

// .TXT, .HTM, .HTML or .MHT after upper-casing the ASCII letters a to z only.
bool HasWantedExtension(std::string_view path);
bool HasTextExtension(std::string_view path);
// The index page's own name in any ASCII letter case; it is never listed.
bool IsIndexFileName(std::string_view name);

// The part after the last separator.
std::string_view ShownNameOf(std::string_view entry_path);

}  // namespace brenfold
