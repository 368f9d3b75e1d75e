/*
 * Passes the text parts that the MIME reader finds to one sink as UTF-8. Begin opens an HTML
 * reader or a plain decoder for the part, Bytes feeds the one that is open, and End flushes and
 * drops it, so the next part starts afresh.
 */
#include "indexing/full_text/mht_text.h"

#include <utility>

#include "indexing/full_text/html_charset.h"
#include "indexing/full_text/text_decoding.h"

namespace brenfold::full_text {

MhtText::MhtText(TextSink sink, std::string guess)
    : sink_(std::move(sink)), guess_(std::move(guess)), parts_(*this) {}

MhtText::~MhtText() = default;

void MhtText::Begin(const MimeTextPart& part) {
  if (part.html) {
    html_ = std::make_unique<HtmlDocumentText>([this](std::string_view text) { sink_(text); },
                                               part.charset, guess_);
    return;
  }
  // Plain text in the charset it names, else as an HTML document without a declaration
  // would be read.
  std::string charset = EncodingOfLabel(part.charset);
  if (charset.empty()) charset = ChooseHtmlCharset({}, {}, guess_).charset;
  // Bytes uses plain_ without a test, so a charset that cannot be opened gives way to windows-1252
  // and then to UTF-8.
  plain_ = OpenUtf8Decoder(charset);
  if (!plain_) plain_ = OpenUtf8Decoder("windows-1252");
  if (!plain_) plain_ = OpenUtf8Decoder("UTF-8");
}

void MhtText::Bytes(std::string_view decoded) {
  if (html_) {
    html_->Feed(decoded);
    return;
  }
  text_.clear();
  plain_->Decode(decoded, false, text_);
  if (!text_.empty()) sink_(text_);
}

void MhtText::End() {
  if (html_) {
    html_->Finish();
    html_.reset();
  } else if (plain_) {
    text_.clear();
    // The last call frees a character cut off at the part's end, which Bytes left waiting in the
    // decoder.
    plain_->Decode({}, true, text_);
    if (!text_.empty()) sink_(text_);
    plain_.reset();
  }
  sink_("\n");
}

}  // namespace brenfold::full_text
