/*
 * Turns a stream of HTML bytes into text in one pass. Feed gathers the opening bytes in first_,
 * Choose fixes the character set and decoder once, and Decode then sends each piece through
 * decoded_ to the extractor. Finish comes last and also makes the choice for a short document.
 */
#include "indexing/full_text/html_document_text.h"

#include <utility>

#include "indexing/full_text/text_decoding.h"

namespace brenfold::full_text {

HtmlDocumentText::HtmlDocumentText(TextSink sink, std::string transport, std::string guess)
    : extractor_(std::move(sink)), transport_(std::move(transport)), guess_(std::move(guess)) {}

void HtmlDocumentText::Feed(std::string_view bytes) {
  if (chosen_) {
    Decode(bytes, false);
    return;
  }
  // With 1000 bytes held and 100 fed, wanted is 24; the other 76 are decoded after the choice.
  const std::size_t wanted = kPrescanBytes - first_.size();
  first_.append(bytes.substr(0, wanted));
  if (first_.size() < kPrescanBytes) return;
  Choose();
  if (bytes.size() > wanted) Decode(bytes.substr(wanted), false);
}

void HtmlDocumentText::Finish() {
  if (!chosen_) Choose();
  // The decoder is ended before the extractor, which must still receive any text this call
  // produces.
  Decode({}, true);
  extractor_.Finish();
}

void HtmlDocumentText::Choose() {
  chosen_ = true;
  charset_ = ChooseHtmlCharset(first_, transport_, guess_);
  decoder_ = OpenUtf8Decoder(charset_.charset);
  if (!decoder_) {
    // With no first bytes or transport, only the guess can decide.
    HtmlCharset guessed = ChooseHtmlCharset({}, {}, guess_);
    decoder_ = OpenUtf8Decoder(guessed.charset);
    if (!decoder_) {
      guessed.charset = "windows-1252";
      decoder_ = OpenUtf8Decoder(guessed.charset);
    }
    if (!decoder_) {
      guessed.charset = "UTF-8";
      decoder_ = OpenUtf8Decoder(guessed.charset);
    }
    // The mark must still be cut off, although its character set was replaced.
    guessed.mark_length = charset_.mark_length;
    charset_ = std::move(guessed);
  }
  std::string first = std::move(first_);
  first_.clear();
  first_.shrink_to_fit();
  Decode(std::string_view(first).substr(charset_.mark_length), false);
}

void HtmlDocumentText::Decode(std::string_view bytes, bool last) {
  decoded_.clear();
  decoder_->Decode(bytes, last, decoded_);
  extractor_.Feed(decoded_);
}

}  // namespace brenfold::full_text
