// How the error box of the default error handling words an error.
#pragma once

#include <string>
#include <string_view>

namespace brenfold {

// A full stop is added when the message's last character has a code greater than that of
// '.', so "...", "ok " and "done!" keep theirs. UTF-8: the last byte of a character of
// more than one byte is above '.', as the character's code is.
std::string WithFullStop(std::string_view message);

}  // namespace brenfold
