/*
 * Walks a MIME document line by line, with state_ telling whether a line belongs to a header, to a
 * text part's body or to something passed over. Feed gathers a line in line_ and gives it to Line,
 * which tries it as a boundary first; a line past the bound goes straight to the header or body
 * code. The end of a header picks the next state, and body data runs through the part's transfer
 * decoder to the handler. Finish must follow the last Feed, as it gives out the unfinished line
 * and closes the open part.
 */
#include "indexing/full_text/mime_parts.h"

#include "indexing/full_text/mime_header.h"

namespace brenfold::full_text {

namespace {

// A boundary line is "--", up to 70 characters and perhaps "--" and white space: a line
// this long may still be one; past it, it is body.
constexpr std::size_t kLineBound = 1024;
constexpr std::size_t kDeepestMultipart = 32;

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}
std::string Lower(std::string_view text) {
  std::string out;
  for (char c : text) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return out;
}

}  // namespace

MimeTextParts::MimeTextParts(MimePartHandler& handler) : handler_(handler) {}
MimeTextParts::~MimeTextParts() = default;

void MimeTextParts::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (long_line_) {
      LongLineData(piece);
    } else {
      // Outside a long line, line_ holds at most kLineBound bytes, so this cannot wrap. A line of
      // exactly 1024 bytes still counts as short.
      const std::size_t room = kLineBound - line_.size();
      line_.append(piece.substr(0, room));
      if (piece.size() > room) {
        long_line_ = true;
        std::string held = std::move(line_);
        line_.clear();
        if (state_ == State::kHeaders) {
          HeaderLine(held);  // what a field holds past its bound goes
        } else {
          LongLineData(held);
        }
        LongLineData(piece.substr(room));
      }
    }
    if (end == std::string_view::npos) return;
    if (long_line_) {
      // The line's end: a CR held back before it is the line end's.
      line_.clear();
      long_line_ = false;
      if (state_ == State::kBody) line_end_waits_ = true;
    } else {
      std::string_view line = line_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      Line(line);
      line_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
}

// While a line is long, line_ holds nothing but a CR in waiting. "ab\r" followed by "cd" gives
// "ab" and then "\rcd", so a CR in the middle of a line is kept.
void MimeTextParts::LongLineData(std::string_view data) {
  if (state_ == State::kHeaders || data.empty()) return;
  // A CR at the piece's end may be the line end's: it waits in line_.
  std::string text = std::move(line_);
  line_.clear();
  text += data;
  if (text.back() == '\r') {
    text.pop_back();
    line_.assign(1, '\r');
  }
  BodyData(text);
}

void MimeTextParts::Finish() {
  if (long_line_) {
    // No LF came after the CR held back, so it is data.
    if (state_ != State::kHeaders && !line_.empty()) BodyData(line_);
  } else if (!line_.empty()) {
    std::string_view line = line_;
    if (line.back() == '\r') line.remove_suffix(1);
    Line(line);
  }
  line_.clear();
  long_line_ = false;
  if (state_ == State::kHeaders) CommitField();
  EndPart();
  boundaries_.clear();
}

void MimeTextParts::Line(std::string_view line) {
  if (Boundary(line)) return;
  switch (state_) {
    case State::kHeaders: HeaderLine(line); break;
    case State::kBody:
      BodyData(line);
      // Whether this line end belongs to the body shows only with the next line: BodyData passes
      // it on before more data, and a boundary or the end of the document drops it.
      line_end_waits_ = true;
      break;
    case State::kSkip: break;
  }
}

bool MimeTextParts::Boundary(std::string_view line) {
  if (boundaries_.empty() || !line.starts_with("--")) return false;
  line.remove_prefix(2);
  // The innermost boundary is tried first, yet an outer one matches too and closes the multiparts
  // within it. With three open, the outermost boundary leaves one on the list when it starts a new
  // part and none when it ends its multipart.
  for (std::size_t level = boundaries_.size(); level-- > 0;) {
    const std::string& boundary = boundaries_[level];
    if (!line.starts_with(boundary)) continue;
    std::string_view rest = line.substr(boundary.size());
    const bool close = rest.starts_with("--");
    if (close) rest.remove_prefix(2);
    while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
    if (!rest.empty()) continue;  // a longer boundary, or text that starts like one
    line_end_waits_ = false;      // the line end before a boundary is the boundary's
    if (state_ == State::kHeaders) CommitField();
    EndPart();
    boundaries_.resize(close ? level : level + 1);
    state_ = close ? State::kSkip : State::kHeaders;
    content_type_.clear();
    transfer_encoding_.clear();
    field_name_.clear();
    field_value_.clear();
    return true;
  }
  return false;
}

void MimeTextParts::HeaderLine(std::string_view line) {
  if (line.empty()) {
    CommitField();
    EndHeaders();
    return;
  }
  if (IsSpace(line.front())) {  // a folded line goes on with the field
    // Without a field name, as after a line with no colon, the folded line is dropped. The space
    // added here counts towards the bound, so the subtraction below cannot wrap.
    if (!field_name_.empty() && field_value_.size() < kLongestField) {
      field_value_ += ' ';
      field_value_ += line.substr(0, kLongestField - field_value_.size());
    }
    return;
  }
  CommitField();
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;  // no field: passed over
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
  field_name_ = Lower(name);
  field_value_ = line.substr(colon + 1, kLongestField);
}

// Runs when the next field, the empty line, a boundary or the end shows that no folded line can
// follow. Of a repeated field the last one stays.
void MimeTextParts::CommitField() {
  if (field_name_ == "content-type") {
    content_type_ = std::move(field_value_);
  } else if (field_name_ == "content-transfer-encoding") {
    transfer_encoding_ = std::move(field_value_);
  }
  field_name_.clear();
  field_value_.clear();
}

void MimeTextParts::EndHeaders() {
  ContentType type = ParseContentType(content_type_);
  const std::string mechanism = ParseTransferEncoding(transfer_encoding_);
  // Cleared before any new header can begin, so that a message inside a message/rfc822 part does
  // not inherit these fields.
  content_type_.clear();
  transfer_encoding_.clear();
  if (type.type.empty()) {
    type.type = "text";  // RFC 2045's default
    type.subtype = "plain";
  }
  if (type.type == "multipart") {
    if (!type.boundary.empty()) {
      // Past the bound the outermost boundary goes: the parts within are read still.
      if (boundaries_.size() == kDeepestMultipart) boundaries_.erase(boundaries_.begin());
      boundaries_.push_back(type.boundary);
    }
    // A multipart without a boundary adds none to the list, so its content is passed over up to a
    // boundary of an outer one.
    state_ = State::kSkip;  // the preamble
    return;
  }
  // The inner message is read from the raw lines, so one in base64 or quoted-printable is passed
  // over.
  if (type.type == "message" && type.subtype == "rfc822" && mechanism != "base64" &&
      mechanism != "quoted-printable") {
    state_ = State::kHeaders;  // the message's own header
    return;
  }
  if (type.type == "text" && (type.subtype == "html" || type.subtype == "plain")) {
    decoder_ = OpenTransferDecoder(mechanism);
    line_end_waits_ = false;
    state_ = State::kBody;
    handler_.Begin({type.subtype == "html", type.charset});
    return;
  }
  state_ = State::kSkip;
}

void MimeTextParts::BodyData(std::string_view data) {
  // Callers need not look at the state: long lines come here while a part is being skipped, when
  // there is no decoder.
  if (state_ != State::kBody) return;
  decoded_.clear();
  if (line_end_waits_) {
    decoder_->LineEnd(decoded_);
    line_end_waits_ = false;
  }
  decoder_->Data(data, decoded_);
  if (!decoded_.empty()) handler_.Bytes(decoded_);
}

// Does nothing unless a text part is open, so each Begin gets one End. What the decoder still
// holds goes out before End, as the handler closes its own reader there.
void MimeTextParts::EndPart() {
  if (state_ != State::kBody) return;
  decoded_.clear();
  decoder_->End(decoded_);
  if (!decoded_.empty()) handler_.Bytes(decoded_);
  decoder_.reset();
  line_end_waits_ = false;
  handler_.End();
  state_ = State::kSkip;
}

}  // namespace brenfold::full_text
