// A MIME part's body back to its bytes, a line at a time, as its Content-Transfer-Encoding
// wrote it: quoted-printable (soft line breaks, "=XX", leniently "=" and what follows it
// kept as they are where they make no escape), base64 (characters outside its alphabet skipped, the
// first '=' ending the data) or the bytes as they are (7bit, 8bit, binary and what is unknown).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace brenfold::full_text {

class TransferDecoder {
 public:
  virtual ~TransferDecoder() = default;
  // A piece of a line, without its line end; a line may come in several pieces.
  virtual void Data(std::string_view bytes, std::string& out) = 0;
  // The end of a line (CRLF or LF in the body).
  virtual void LineEnd(std::string& out) = 0;
  // The end of the body: what waits is resolved.
  virtual void End(std::string& out) = 0;
};

// `mechanism`: as ParseTransferEncoding gives it.
std::unique_ptr<TransferDecoder> OpenTransferDecoder(std::string_view mechanism);

}  // namespace brenfold::full_text
