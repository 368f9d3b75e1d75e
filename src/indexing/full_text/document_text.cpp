/*
 * Holds back the start of an entry, picks a reader from it, then streams all the bytes through
 * that reader to the sink. Feed fills first_ up to kChoiceBlock bytes; Start sets up a decoder, an
 * HTML reader or an MHT reader and replays the block into it; Read passes later bytes to whichever
 * one is set. Finish has to follow the last Feed, since it starts an entry shorter than the block
 * and tells the reader that no more is coming.
 */
#include "indexing/full_text/document_text.h"

#include "indexing/file_encoding.h"
#include "indexing/full_text/text_decoding.h"

namespace brenfold::full_text {

namespace {

// The suffix has to be lower case, as only the name's letters are folded: "A.HTM" matches ".htm",
// but nothing matches ".HTM".
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = end[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<DocumentKind> DocumentKindOf(std::string_view name) {
  if (EndsWithNoCase(name, ".txt")) return DocumentKind::kText;
  if (EndsWithNoCase(name, ".htm") || EndsWithNoCase(name, ".html")) return DocumentKind::kHtml;
  if (EndsWithNoCase(name, ".mht")) return DocumentKind::kMht;
  return std::nullopt;
}

DocumentText::DocumentText(DocumentKind kind, TextSink sink, const CodePage& page,
                           platform::CharsetDetector detect)
    : kind_(kind), sink_(std::move(sink)), page_(page), detect_(detect) {}

DocumentText::~DocumentText() = default;

void DocumentText::Start(bool whole) {
  started_ = true;
  std::string_view first = first_;
  if (kind_ == DocumentKind::kText) {
    FileEncoding encoding = ChooseFileEncoding(first, first.size(), whole, page_, detect_);
    first.remove_prefix(encoding.mark_length);
    decoder_ = std::move(encoding.decoder);
    // UTF-8 is checked too: bytes after the first block that are not UTF-8 become U+FFFD.
    if (!decoder_) {
      decoder_ =
          OpenUtf8Decoder(encoding.text == FileEncoding::Text::kUtf8 ? "UTF-8" : page_.iana_name());
    }
    if (!decoder_) decoder_ = OpenUtf8Decoder("windows-1252");
  } else {
    std::string guess = IsUtf8Start(first, whole) ? "UTF-8" : detect_(first);
    if (guess.empty()) guess = page_.iana_name();
    if (kind_ == DocumentKind::kHtml) {
      html_ = std::make_unique<HtmlDocumentText>(sink_, "", std::move(guess));
    } else {
      mht_ = std::make_unique<MhtText>(sink_, std::move(guess));
    }
  }
  Read(first, false);
  // first is a view into first_, so the block is released only after Read has used it.
  first_.clear();
  first_.shrink_to_fit();
}

void DocumentText::Read(std::string_view bytes, bool last) {
  if (decoder_) {
    decoded_.clear();
    decoder_->Decode(bytes, last, decoded_);
    if (!decoded_.empty()) sink_(decoded_);
  } else if (html_) {
    html_->Feed(bytes);
    if (last) html_->Finish();
  } else if (mht_) {
    mht_->Feed(bytes);
    if (last) mht_->Finish();
  }
}

void DocumentText::Feed(std::string_view bytes) {
  if (!started_) {
    // first_ stays below kChoiceBlock until the start, so this cannot wrap. With 16000 bytes held
    // and 1000 fed, room is 384: those complete the block and the other 616 go to Read after
    // Start.
    const std::size_t room = kChoiceBlock - first_.size();
    first_.append(bytes.substr(0, room));
    bytes.remove_prefix(std::min(room, bytes.size()));
    if (first_.size() < kChoiceBlock) return;
    Start(false);
  }
  if (!bytes.empty()) Read(bytes, false);
}

void DocumentText::Finish() {
  if (!started_) Start(true);
  Read({}, true);
}

}  // namespace brenfold::full_text
