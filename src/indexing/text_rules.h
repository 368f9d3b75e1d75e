// The small rules on names and paths that the scan and the page writer share, under the
// platform's path rules: '/' on POSIX; '\' on Windows, where a name also begins after a
// drive's colon. Where names are double-byte code page text, they are searched character
// by character.
#pragma once

#include <string>
#include <string_view>

#include "platform/path_rules.h"

namespace brenfold {

using platform::PathRules;

inline constexpr std::string_view kIndexFileName = "mstext.htm";

// Appends a separator unless the text already ends in one; an empty text gets one, so that
// it names the root folder (on Windows the root of the current drive).
std::string WithTrailingSeparator(const PathRules& rules, std::string_view path);

// The part from the last '.', the '.' included, provided nothing that ends a name
// (a separator, a drive's colon) follows it.
std::string_view ExtensionOf(const PathRules& rules, std::string_view path);

// .TXT, .HTM, .HTML or .MHT after upper-casing the ASCII letters a to z only.
bool HasWantedExtension(const PathRules& rules, std::string_view path);
bool HasTextExtension(const PathRules& rules, std::string_view path);
// The index page's own name in any ASCII letter case; it is never listed.
bool IsIndexFileName(std::string_view name);
// An entry of that name goes into the found list: a wanted extension, not the index page.
bool IsWantedEntry(const PathRules& rules, std::string_view name);

// The part after the last character that ends a name.
std::string_view ShownNameOf(const PathRules& rules, std::string_view entry_path);

}  // namespace brenfold
