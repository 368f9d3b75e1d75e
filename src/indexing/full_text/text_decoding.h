// Decoders into UTF-8 for the character sets the full-text readers meet: UTF-8 itself
// (checked, bad bytes becoming U+FFFD), UTF-16 of either order, and whatever the
// platform's decoders read.
#pragma once

#include <memory>
#include <string_view>

#include "platform/text_encoding.h"

namespace brenfold::full_text {

// Nothing for a character set that neither this code nor the platform reads.
std::unique_ptr<platform::TextDecoder> OpenUtf8Decoder(std::string_view charset);

}  // namespace brenfold::full_text
