// The whole text of one entry for the full-text index, by its kind: a .txt decoded as its
// preview is (a byte-order mark, else UTF-8, else the detector's answer, else the page's
// code page, chosen on the first block), an .htm/.html read as HtmlDocumentText reads it,
// an .mht as MhtText; the guess of those two for text that names no character set is UTF-8
// where the first block is UTF-8, else the detector's, else the page's code page.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "indexing/full_text/html_document_text.h"
#include "indexing/full_text/mht_text.h"
#include "indexing/full_text/text_sink.h"
#include "platform/code_page.h"
#include "platform/text_encoding.h"

namespace brenfold::full_text {

enum class DocumentKind { kText, kHtml, kMht };

// By the name's extension, in any case; nothing for a file whose text is not read.
std::optional<DocumentKind> DocumentKindOf(std::string_view name);

// The bytes of the first block, on which the character set is chosen.
inline constexpr std::size_t kChoiceBlock = 16 * 1024;

class DocumentText {
 public:
  DocumentText(DocumentKind kind, TextSink sink, const CodePage& page,
               platform::CharsetDetector detect);
  ~DocumentText();

  void Feed(std::string_view bytes);
  void Finish();

 private:
  void Start(bool whole);
  void Read(std::string_view bytes, bool last);

  DocumentKind kind_;
  TextSink sink_;
  const CodePage& page_;
  platform::CharsetDetector detect_;
  std::string first_;
  bool started_ = false;
  std::unique_ptr<platform::TextDecoder> decoder_;  // of a .txt
  std::unique_ptr<HtmlDocumentText> html_;
  std::unique_ptr<MhtText> mht_;
  std::string decoded_;
};

}  // namespace brenfold::full_text
