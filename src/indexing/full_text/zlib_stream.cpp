/*
 * Compresses a whole buffer in one call, into a string first sized for the worst case and then cut
 * to fit.
 */
#include "indexing/full_text/zlib_stream.h"

#include <zlib.h>

#include <new>

namespace brenfold::full_text {

std::string ZlibCompress(std::string_view bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  // Takes the room in `out` through `size` and leaves there the count of bytes written.
  const int result = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                               reinterpret_cast<const Bytef*>(bytes.data()),
                               static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION);
  // compressBound leaves room for any input: only memory can fail.
  if (result != Z_OK) throw std::bad_alloc();
  out.resize(size);
  return out;
}

}  // namespace brenfold::full_text
