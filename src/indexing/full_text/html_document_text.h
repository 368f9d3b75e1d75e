// An HTML document's bytes to its text: the character set chosen as html_charset.h says
// (on the first kPrescanBytes bytes, which wait until they have come), the bytes decoded
// to UTF-8 by text_decoding.h and read by HtmlTextExtractor.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "indexing/full_text/html_charset.h"
#include "indexing/full_text/html_text.h"
#include "platform/text_encoding.h"

namespace brenfold::full_text {

class HtmlDocumentText {
 public:
  // `transport`: the character set the document came with (a MIME part's), or empty;
  // `guess`: what to read it in when it declares none (the detector's answer).
  HtmlDocumentText(TextSink sink, std::string transport, std::string guess);

  void Feed(std::string_view bytes);
  void Finish();

  // As chosen; empty until the first kPrescanBytes bytes or the end have come. A character
  // set that the platform cannot read is replaced by the guess, then by windows-1252.
  const HtmlCharset& charset() const { return charset_; }

 private:
  void Choose();
  void Decode(std::string_view bytes, bool last);

  HtmlTextExtractor extractor_;
  std::string transport_;
  std::string guess_;
  std::string first_;  // the bytes before the choice
  bool chosen_ = false;
  HtmlCharset charset_;
  std::unique_ptr<platform::TextDecoder> decoder_;
  std::string decoded_;
};

}  // namespace brenfold::full_text
