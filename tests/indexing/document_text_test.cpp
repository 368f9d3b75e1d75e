/*
 * Feeds raw document bytes to DocumentText in pieces and compares the words in the UTF-8 text it
 * hands back, so that markup, character sets and cuts between pieces are all judged by one joined
 * string. WordsRead does the wiring: a collecting callback, the page's code page and the stub
 * detector, then Feed for each piece and Finish once at the end. The choice of kind by file name
 * is tested apart from the reading.
 */
#include "indexing/full_text/document_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "indexing/full_text/words.h"

namespace brenfold::full_text {
namespace {

// A detector with an answer for Shift_JIS alone, so that the cases do not hang on how sure
// each platform's detector is of a few bytes.
std::string Detector(std::string_view sample) {
  // The four bytes are 東京 in Shift_JIS. A sample without them gets the empty answer, as the
  // Latin-1 case at the end needs.
  return sample.find("\x93\x8C\x8B\x9E") != std::string_view::npos ? "Shift_JIS" : "";
}

std::string WordsRead(DocumentKind kind, std::string_view bytes, std::size_t piece,
                      const char* code_page = "UTF-8") {
  const CodePage page(code_page);
  std::string text;
  // The callback appends because the text may come in several calls. It holds `text` by reference,
  // so `text` is declared first and outlives the document.
  DocumentText document(
      kind, [&](std::string_view utf8) { text += utf8; }, page, Detector);
  // `piece` must be above zero, or `pos` would never move on. substr shortens the last piece: ten
  // bytes in pieces of seven go in as seven and three.
  for (std::size_t pos = 0; pos < bytes.size(); pos += piece)
    document.Feed(bytes.substr(pos, piece));
  document.Finish();
  std::string joined;
  for (const std::string& word : WordsOf(text)) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

TEST(DocumentText, KindsByExtensionInAnyCase) {
  EXPECT_EQ(DocumentKindOf("a/b/Letter.TXT"), DocumentKind::kText);
  EXPECT_EQ(DocumentKindOf("page.Html"), DocumentKind::kHtml);
  EXPECT_EQ(DocumentKindOf("page.htm"), DocumentKind::kHtml);
  EXPECT_EQ(DocumentKindOf("archive.mht"), DocumentKind::kMht);
  EXPECT_EQ(DocumentKindOf("picture.png"), std::nullopt);
  // The whole name is "txt" with no dot before it, so it has no extension.
  EXPECT_EQ(DocumentKindOf("txt"), std::nullopt);
}

// Each kind's text, whole and in pieces cut anywhere, and past the block the character set
// is chosen on.
TEST(DocumentText, ReadsEachKindsWholeText) {
  // As long as the block itself, so whatever follows it lies outside. In "a" + filler + "café" the
  // choice sees ASCII alone, and the é must still be read as UTF-8.
  const std::string filler(kChoiceBlock, ' ');
  struct Case {
    const char* what;
    DocumentKind kind;
    std::string bytes;
    std::string words;
  };
  // The UTF-16 rows give their length, since a string built from the bare literal would end at its
  // first NUL. The expected words are in lower case and without accents, and a tag inside a word
  // does not split it: <b>Fri</b>day is "friday".
  const std::vector<Case> cases = {
      {"UTF-8", DocumentKind::kText, "Caf\xC3\xA9 moved\r\nto Friday", "cafe moved to friday"},
      {"UTF-8 with its mark", DocumentKind::kText, "\xEF\xBB\xBFone two", "one two"},
      {"UTF-16LE", DocumentKind::kText, std::string("\xFF\xFEo\0k\0 \0\x71\x67\xAC\x4E", 12),
       "ok 東京"},
      {"UTF-16BE", DocumentKind::kText, std::string("\xFE\xFF\0o\0k", 6), "ok"},
      {"Shift_JIS, detected", DocumentKind::kText, "\x93\x8C\x8B\x9E tower", "東京 tower"},
      {"text past the first block", DocumentKind::kText, filler + "late word", "late word"},
      {"UTF-8 past the first block", DocumentKind::kText, "a" + filler + "caf\xC3\xA9", "a cafe"},
      {"HTML without tags, scripts or styles", DocumentKind::kHtml,
       "<title>Minutes</title><style>p{color:red}</style><p class=hidden>moved<script>var "
       "x</script> to <b>Fri</b>day &amp; more",
       "minutes moved to friday more"},
      {"HTML in a declared charset", DocumentKind::kHtml,
       "<meta charset=shift_jis><p>\x93\x8C\x8B\x9E", "東京"},
      {"an .mht's parts", DocumentKind::kMht,
       "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
       "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: "
       "quoted-printable\r\n\r\n<p>caf=C3=A9 <i>noir</i></p>\r\n--b\r\nContent-Type: "
       "image/png\r\n\r\nnot text\r\n--b--\r\n",
       "cafe noir"},
  };
  for (const Case& c : cases) {
    // Pieces of one byte split every tag, entity, boundary line and multi-byte character; the last
    // size hands over the document whole.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, c.bytes.size()}) {
      EXPECT_EQ(WordsRead(c.kind, c.bytes, piece), c.words) << c.what << ", pieces of " << piece;
    }
  }
}

// A .txt the detector knows nothing of is read in the page's code page.
TEST(DocumentText, TextWithoutADetectedCharsetIsInThePagesCodePage) {
  // The lone \xE9 ends the text with no continuation byte, so it is not UTF-8; in ISO-8859-1 it is
  // é, which the words fold to e.
  EXPECT_EQ(WordsRead(DocumentKind::kText, "caf\xE9", 4, "ISO-8859-1"), "cafe");
}

}  // namespace
}  // namespace brenfold::full_text
