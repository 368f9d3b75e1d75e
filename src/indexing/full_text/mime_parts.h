// The text parts of a MIME document (.mht, a multipart/related web archive; RFC 2045, 2046,
// 2557): a reader fed the document's bytes in pieces that walks its multiparts, nested ones
// and message/rfc822 parts included, and hands on the decoded bytes of each text/html and
// text/plain part with the part's charset parameter. Lenient as real files need: CRLF or
// LF line ends, folded header lines, a final boundary that is missing (an outer boundary or
// the end closes the part), junk in base64. Memory stays bounded: a header field keeps its
// first kLongestField bytes, and a body line of any length goes on as it comes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "indexing/full_text/transfer_decoding.h"

namespace brenfold::full_text {

struct MimeTextPart {
  bool html = false;    // text/html, else text/plain
  std::string charset;  // the part's charset parameter as written; empty when none
};

class MimePartHandler {
 public:
  virtual ~MimePartHandler() = default;
  virtual void Begin(const MimeTextPart& part) = 0;
  virtual void Bytes(std::string_view decoded) = 0;
  virtual void End() = 0;
};

class MimeTextParts {
 public:
  static constexpr std::size_t kLongestField = 4096;

  explicit MimeTextParts(MimePartHandler& handler);
  ~MimeTextParts();

  void Feed(std::string_view bytes);
  void Finish();

 private:
  enum class State { kHeaders, kBody, kSkip };

  void Line(std::string_view line);
  void LongLineData(std::string_view data);
  bool Boundary(std::string_view line);
  void HeaderLine(std::string_view line);
  void CommitField();
  void EndHeaders();
  void BodyData(std::string_view data);
  void EndPart();

  MimePartHandler& handler_;
  State state_ = State::kHeaders;
  std::vector<std::string> boundaries_;  // of the open multiparts, outermost first

  std::string line_;        // the line so far, up to a bound
  bool long_line_ = false;  // the line passed its bound: the rest goes on as it comes

  std::string field_name_;
  std::string field_value_;
  std::string content_type_;
  std::string transfer_encoding_;

  std::unique_ptr<TransferDecoder> decoder_;  // of the text part being read
  bool line_end_waits_ = false;               // the body's last line end, which a boundary takes
  std::string decoded_;
};

}  // namespace brenfold::full_text
