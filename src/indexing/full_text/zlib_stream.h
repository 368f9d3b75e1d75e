// Bytes as one zlib stream (RFC 1950), as the page reads them back with
// DecompressionStream('deflate'): the full-text index's excerpts.
#pragma once

#include <string>
#include <string_view>

namespace brenfold::full_text {

// The same bytes give the same stream on every system.
std::string ZlibCompress(std::string_view bytes);

}  // namespace brenfold::full_text
