// Whether names that differ in letter case alone name one entry, and how the system folds
// them then.
#pragma once

#include <string>
#include <string_view>

namespace brenfold::platform {

// True on Windows, whose file systems set letter case aside; false on POSIX.
bool NamesIgnoreCase();

// A name (UTF-8) with its letter case folded as the system compares names: in upper case
// on Windows, a UTF-16 unit at a time; as it is on POSIX.
std::string FoldNameCase(std::string_view utf8);

}  // namespace brenfold::platform
