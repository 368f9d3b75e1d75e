// The application title: the caption of every message and error box, and the text of the
// taskbar entry.
#pragma once

#include <string>
#include <string_view>

namespace brenfold {

// Lowers every letter of a UTF-8 text, as the toolkit does.
using LowerCase = std::string (*)(std::string_view utf8);

// The executable's file name without its folder, cut before its first dot, every
// character after the first in lower case: "/opt/MYTOOL.EXE" gives "Mytool". The file
// name begins after the last of `name_ends` ("/" on POSIX, "\\/:" on Windows). UTF-8.
std::string TitleFromExecutable(std::string_view executable_path, std::string_view name_ends,
                                LowerCase lower_case);

}  // namespace brenfold
