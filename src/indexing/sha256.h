// SHA-256 (FIPS 180-4), for identities that stay the same from run to run: the lists'
// document ids.
#pragma once

#include <string>
#include <string_view>

namespace brenfold {

// The digest of `bytes` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace brenfold
