// The text of a MIME web archive (.mht): its text/html parts read as HTML documents in the
// part's charset (HtmlDocumentText, the charset as the transport's), its text/plain parts
// decoded from theirs, each part's text apart from the next by a '\n'.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "indexing/full_text/html_document_text.h"
#include "indexing/full_text/mime_parts.h"
#include "indexing/full_text/text_sink.h"
#include "platform/text_encoding.h"

namespace brenfold::full_text {

class MhtText final : private MimePartHandler {
 public:
  // `guess`: the character set of a part that names none (the detector's answer); empty
  // gives windows-1252, as for HTML.
  MhtText(TextSink sink, std::string guess);
  ~MhtText() override;

  void Feed(std::string_view bytes) { parts_.Feed(bytes); }
  void Finish() { parts_.Finish(); }

 private:
  void Begin(const MimeTextPart& part) override;
  void Bytes(std::string_view decoded) override;
  void End() override;

  TextSink sink_;
  std::string guess_;
  MimeTextParts parts_;
  std::unique_ptr<HtmlDocumentText> html_;
  std::unique_ptr<platform::TextDecoder> plain_;
  std::string text_;
};

}  // namespace brenfold::full_text
