// The full-text readers on every system: HTML documents and MIME web archives to the words of
// their text, the character set a document is read in, and that pieces of any size, broken
// input and long lines change nothing and grow nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "indexing/full_text/html_charset.h"
#include "indexing/full_text/html_document_text.h"
#include "indexing/full_text/mht_text.h"
#include "indexing/full_text/mime_header.h"
#include "indexing/full_text/named_references.h"
#include "platform/code_page.h"
#include "support/full_text_cases.h"
#include "support/full_text_words.h"

namespace brenfold {
namespace {

using testing::FullTextCase;
using testing::HtmlText;
using testing::JoinedWords;
using testing::MhtText;

// Runs every HTML case, including those that the comparison with gumbo skips, because here the
// expected words are written in the case itself.
class HtmlCases : public ::testing::TestWithParam<FullTextCase> {};

TEST_P(HtmlCases, GiveTheirWordsInPiecesOfAnySize) {
  const FullTextCase& c = GetParam();
  // One byte at a time puts a piece boundary inside every tag, reference and multi-byte character.
  // Seven makes the boundaries drift across the markup, and 65536 takes a document of up to that
  // size in one piece.
  for (std::size_t piece : {std::size_t{1} << 16, std::size_t{1}, std::size_t{7}}) {
    // Adds the piece size to a failure message, which otherwise would not tell which round of the
    // loop failed.
    SCOPED_TRACE(piece);
    EXPECT_EQ(JoinedWords(HtmlText(c.document, piece)), c.words);
  }
}

INSTANTIATE_TEST_SUITE_P(FullText, HtmlCases, ::testing::ValuesIn(testing::kHtmlCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same scheme for web archives: each case gives the words of its text parts, and the reference
// comparison's skips do not apply.
class MimeCases : public ::testing::TestWithParam<FullTextCase> {};

TEST_P(MimeCases, GiveTheirTextPartsWordsInPiecesOfAnySize) {
  const FullTextCase& c = GetParam();
  // At one byte, line ends, boundary lines and encoded groups are all split. Five does not divide
  // evenly into base64's groups of four, so the cuts fall at changing places within them.
  for (std::size_t piece : {std::size_t{1} << 16, std::size_t{1}, std::size_t{5}}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(JoinedWords(MhtText(c.document, piece)), c.words);
  }
}

INSTANTIATE_TEST_SUITE_P(FullText, MimeCases, ::testing::ValuesIn(testing::kMimeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Block boundaries and parts keep words apart even where the text has no space.
TEST(FullTextBreaks, NoWordJoinsAcrossABlockOrAPart) {
  // The text is compared exactly, not by words, so the number of breaks counts: one for each tag
  // here, and none at the end. The <td> breaks even though it stands outside a table.
  EXPECT_EQ(HtmlText("a<p>b</p>c<br>d<td>e"), "a\nb\nc\nd\ne");
  // An inline element and a comment leave no trace, so the four letters form one word.
  EXPECT_EQ(HtmlText("a<b>b</b>c<!-- x -->d"), "abcd");
  // Both parts begin with an empty line, so they have no header fields and are read as plain text,
  // MIME's default. Each part's text ends with exactly one line break, the last one included.
  const std::string mht =
      "Content-Type: multipart/mixed; boundary=x\n\n--x\n\nend\n--x\n\nstart\n--x--\n";
  EXPECT_EQ(MhtText(mht), "end\nstart\n");
}

// The table is the standard's whole list, in the order its look-up needs.
TEST(FullTextReferences, TheTableIsTheWholeListSorted) {
  using full_text::kNamedReferenceCount;
  using full_text::kNamedReferences;
  EXPECT_EQ(kNamedReferenceCount, 2231u);
  // Names compare as bytes, so upper-case letters come before lower-case ones; a table sorted
  // without regard to case would fail here.
  EXPECT_TRUE(std::is_sorted(kNamedReferences, kNamedReferences + kNamedReferenceCount,
                             [](const auto& a, const auto& b) {
                               return std::string_view(a.name) < std::string_view(b.name);
                             }));
  std::size_t length = 0;
  // The longest name wins: "notin;" with its semicolon is 6 characters, although "not" matches as
  // well. The "x" after it is not consumed.
  const full_text::NamedReference* found = full_text::LongestNamedReference("notin;x", &length);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(found->first, U'\u2209');
  // "notit" follows "notin" for four letters and then leaves it, so the look-up must fall back to
  // a shorter name and not give up.
  found = full_text::LongestNamedReference("notit", &length);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(length, 3u);  // "not", which may omit its ';'
  // When no name is a prefix of the text, the result is null, so a caller has to test it before
  // using it.
  EXPECT_EQ(full_text::LongestNamedReference("zzz", &length), nullptr);
}

// One document with what is known about its charset from outside, and what must follow from both:
// the charset chosen, the source that decided, and the words. An empty transport or guess means
// there is none.
struct CharsetCase {
  const char* name;
  // A view with a length and not a C string, because the UTF-16 documents contain zero bytes.
  // Those cases pass the length, 12, explicitly; without it the view would end at the first zero.
  std::string_view document;
  const char* transport;
  const char* guess;
  const char* charset;
  // Checked apart from the charset, since two sources can lead to the same one: UTF-8 may come
  // from a mark, a meta or the guess.
  full_text::HtmlCharset::Source source;
  const char* words;
};

using Source = full_text::HtmlCharset::Source;

// Most cases set sources against each other so that a wrong order shows. In "utf8_mark" the mark
// wins over both a transport and a meta. In "unknown_label_passed_over" the meta's label is
// unknown, so the guess "latin1" decides, and it comes out as windows-1252. A meta naming utf-16
// gives UTF-8, because a meta that can be read byte by byte cannot stand in a UTF-16 document.
// With no answer at all, windows-1252 is used and the source is still kGuess.
const CharsetCase kCharsetCases[] = {
    {"utf8_mark", "\xEF\xBB\xBF<meta charset=shift_jis><p>caf\xC3\xA9", "euc-jp", "", "UTF-8",
     Source::kMark, "café"},
    {"utf16le_mark", std::string_view("\xFF\xFE<\0p\0>\0h\0\xE9\0", 12), "", "", "UTF-16LE",
     Source::kMark, "hé"},
    {"utf16be_mark", std::string_view("\xFE\xFF\0<\0b\0>\0o\0k", 12), "", "", "UTF-16BE",
     Source::kMark, "ok"},
    {"transport_beats_meta", "<meta charset=utf-8><p>caf\xE9", "ISO-8859-1", "", "windows-1252",
     Source::kTransport, "café"},
    {"meta_charset", "<meta charset=\"Shift_JIS\"><p>\x93\xFA\x96\x7B</p>", "", "UTF-8",
     "Shift_JIS", Source::kMeta, "日本"},
    {"meta_http_equiv",
     "<!-- <meta charset=euc-jp> --><META HTTP-EQUIV=\"Content-Type\" "
     "CONTENT=\"text/html; charset='windows-1252'\"><p>caf\xE9",
     "", "UTF-8", "windows-1252", Source::kMeta, "café"},
    {"meta_content_without_pragma", "<meta content=\"text/html; charset=euc-jp\"><p>caf\xC3\xA9",
     "", "UTF-8", "UTF-8", Source::kGuess, "café"},
    {"meta_utf16_is_utf8", "<meta charset=utf-16><p>caf\xC3\xA9", "", "", "UTF-8", Source::kMeta,
     "café"},
    {"meta_in_an_attribute_is_no_meta", "<p title=\"<meta charset=euc-jp>\">caf\xC3\xA9", "",
     "UTF-8", "UTF-8", Source::kGuess, "café"},
    {"unknown_label_passed_over", "<meta charset=klingon><p>caf\xE9", "", "latin1", "windows-1252",
     Source::kGuess, "café"},
    {"no_answer_is_windows_1252", "<p>caf\xE9", "", "", "windows-1252", Source::kGuess, "café"},
    {"bad_utf8_is_replaced", "<p>caf\xE9 ok", "", "UTF-8", "UTF-8", Source::kGuess,
     "caf\xEF\xBF\xBD ok"},
};

TEST(FullTextCharset, TheMarkTheTransportTheMetaThenTheGuess) {
  for (const CharsetCase& c : kCharsetCases) {
    SCOPED_TRACE(c.name);
    // The choice is tested on its own first, so that a failure tells a wrong charset from a wrong
    // decoding of the right one.
    const full_text::HtmlCharset chosen =
        full_text::ChooseHtmlCharset(c.document, c.transport, c.guess);
    EXPECT_EQ(chosen.charset, c.charset);
    EXPECT_EQ(chosen.source, c.source);
    // With one-byte pieces the mark and the meta arrive in fragments, and the reader must reach
    // the same charset as when it has the whole document.
    for (std::size_t piece : {std::size_t{1} << 16, std::size_t{1}}) {
      EXPECT_EQ(JoinedWords(HtmlText(c.document, piece, c.transport, c.guess)), c.words);
    }
  }
}

// An HTML part without a charset is read as an HTML document is: its meta, else the guess.
TEST(FullTextCharset, AnHtmlPartWithoutACharsetDeclaresItsOwn) {
  // The byte E9 is é in windows-1252 but is no valid UTF-8 here, so the word comes out right only
  // if the part's own meta is followed.
  EXPECT_EQ(JoinedWords(MhtText("Content-Type: text/html\n\n<meta charset=windows-1252>caf\xE9\n")),
            "café");
  // The last argument is the guess. This part has neither a charset nor a meta, so the guess
  // decides, even when the bytes come one at a time.
  EXPECT_EQ(JoinedWords(MhtText("Content-Type: text/html\n\n<p>caf\xE9\n", 1, "ISO-8859-1")),
            "café");
  // A plain text part has no meta to look for and goes straight to the guess.
  EXPECT_EQ(JoinedWords(MhtText("Content-Type: text/plain\n\ncaf\xE9\n", 3, "latin1")), "café");
}

TEST(FullTextCharset, OnlyTheFirstKilobyteIsPrescanned) {
  // 1100 spaces put the whole tag past byte 1024.
  const std::string late = std::string(1100, ' ') + "<meta charset=utf-8>";
  EXPECT_EQ(full_text::PrescanCharset(late), "");
  // The tag is 20 bytes long and ends at byte 1020, just inside the limit. In the case after it,
  // 1010 spaces and a tag of 22 bytes reach 1032, so the cut falls right after "charset=".
  const std::string early = std::string(1000, ' ') + "<meta charset=utf-8>";
  EXPECT_EQ(full_text::PrescanCharset(early), "UTF-8");
  // A meta whose end the first kilobyte cuts off declares nothing.
  EXPECT_EQ(full_text::PrescanCharset(std::string(1010, ' ') + "<meta charset=\"utf-8\">"), "");
}

TEST(FullTextCharset, LabelsAsTheEncodingStandardMapsThem) {
  // Labels are matched without regard to case or to the spaces around them. Latin-1 and ASCII both
  // map to windows-1252, and "utf-16" without a byte order means little-endian.
  EXPECT_EQ(full_text::EncodingOfLabel(" LATIN1 "), "windows-1252");
  EXPECT_EQ(full_text::EncodingOfLabel("us-ascii"), "windows-1252");
  EXPECT_EQ(full_text::EncodingOfLabel("x-sjis"), "Shift_JIS");
  EXPECT_EQ(full_text::EncodingOfLabel("utf-16"), "UTF-16LE");
  // An empty result means that the label is not one the standard knows, as with "utf-7".
  EXPECT_EQ(full_text::EncodingOfLabel("utf-7"), "");
}

TEST(FullTextMimeHeader, ContentTypeParameters) {
  // Covers several rules at once: type and subtype are put in lower case, the comment in
  // parentheses is dropped, a tab may stand between parameters, and the semicolon inside the
  // quotes belongs to the boundary and does not end it.
  const full_text::ContentType folded = full_text::ParseContentType(
      " Multipart/Related (saved page); type=\"text/html\";\tboundary=\"a b;c\"");
  EXPECT_EQ(folded.type, "multipart");
  EXPECT_EQ(folded.subtype, "related");
  EXPECT_EQ(folded.boundary, "a b;c");
  // An encoded word inside a quoted parameter is decoded, though its proper place is in other
  // header text.
  EXPECT_EQ(full_text::ParseContentType("text/html; charset=\"=?us-ascii?Q?utf-8?=\"").charset,
            "utf-8");
  // The extended form: a charset and a language, both empty here, each ended by a quote mark, then
  // a percent-encoded value in which %75 is "u".
  EXPECT_EQ(full_text::ParseContentType("text/plain; charset*=''%75tf-8").charset, "utf-8");
  // A value split over numbered parameters is joined in order, "utf" and "-8". The star after the
  // 0 marks only that segment as extended, so only it has the charset prefix.
  EXPECT_EQ(
      full_text::ParseContentType("text/plain; charset*0*=us-ascii''utf; charset*1=-8").charset,
      "utf-8");
  // Without a slash there is no type, and an empty one is returned.
  EXPECT_EQ(full_text::ParseContentType("garbage").type, "");
  // A quote that never closes ends with the field.
  EXPECT_EQ(full_text::ParseContentType("text/plain; charset=\"utf-8").charset, "utf-8");
  // The open quote takes in everything after it, so "charset=b" becomes part of the boundary and
  // no charset is found.
  EXPECT_EQ(full_text::ParseContentType("text/plain; boundary=\"a; charset=b").charset, "");
  EXPECT_EQ(full_text::ParseTransferEncoding(" Base64 (encoded)"), "base64");
}

// Memory that stays bounded shows in what reaches the sink: never more than a piece's text
// at once, whatever one line, attribute or comment holds.
TEST(FullTextBounds, LongLinesAttributesAndCommentsAreReadAsTheyCome) {
  // 8 MiB of one construct, fed in 128 pieces or slightly more of 64 KiB, so a reader that
  // gathered the whole construct before passing it on would go far over the limit checked below.
  constexpr std::size_t kLong = 8 << 20;
  constexpr std::size_t kPiece = 1 << 16;
  const std::string line = "<p>" + std::string(kLong, 'w') + "</p>end";
  const auto text = testing::ReadInPieces<full_text::HtmlDocumentText>(line, kPiece, "", "UTF-8");
  // The 4 are "end" and the one break at </p>; the <p> at the very start adds none, as no text
  // comes before it.
  EXPECT_EQ(text.text.size(), kLong + 4);  // and a break
  EXPECT_LE(text.longest_piece, kPiece);
  // Each input stretches a different state: an attribute value, a comment, a tag name, script
  // content and a character reference. The last matches no name and so comes out as text, which is
  // why the loop checks only how the text ends and not its whole length.
  for (const std::string& hidden :
       {"<p title=\"" + std::string(kLong, 'a') + "\">end",
        "<!--" + std::string(kLong, '-') + ">end", "<" + std::string(kLong, 'a') + ">end",
        "<script>" + std::string(kLong, '<') + "</script>end",
        "&" + std::string(kLong, 'a') + ";end"}) {
    const auto read =
        testing::ReadInPieces<full_text::HtmlDocumentText>(hidden, kPiece, "", "UTF-8");
    EXPECT_LE(read.longest_piece, kPiece);
    EXPECT_TRUE(read.text.ends_with("end"));
  }
  // The long X-Long field tests the header reader as well, since it must be passed over before the
  // body begins.
  std::string base64 = "Content-Type: text/plain\nContent-Transfer-Encoding: base64\nX-Long: " +
                       std::string(kLong, 'h') + "\n\n";
  for (std::size_t i = 0; i < kLong / 4; ++i) base64 += "d29y";  // "wor", all on one line
  const auto mime = testing::ReadInPieces<full_text::MhtText>(base64, kPiece, "UTF-8");
  // Every 4 characters of base64 give 3 bytes, so 2097152 groups give 6291456, plus the line break
  // that ends the part.
  EXPECT_EQ(mime.text.size(), kLong / 4 * 3 + 1);
  EXPECT_LE(mime.longest_piece, kPiece);
}

// Deep nesting is counted past a bound, not kept: the text still comes out.
TEST(FullTextBounds, DeepNestingIsReadToTheEnd) {
  // 100000 elements are open when the text comes, and the single </svg> has to close over all of
  // them.
  std::string svg = "<svg>";
  for (int i = 0; i < 100000; ++i) svg += "<g>";
  EXPECT_EQ(JoinedWords(HtmlText(svg + "deep</svg>")), "deep");
  // foreignObject switches from SVG back to HTML content, so this nests HTML elements inside a
  // foreign one; here nothing is closed before the input ends.
  std::string inside = "<svg><foreignObject>";
  for (int i = 0; i < 100000; ++i) inside += "<i>";
  EXPECT_EQ(JoinedWords(HtmlText(inside + "deep")), "deep");
  // Each level has a boundary of its own, b0 to b999, and none is ever closed. The innermost part
  // is plain text and must still be found under all 1000.
  std::string mime;
  for (int i = 0; i < 1000; ++i) {
    mime += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n--b" +
            std::to_string(i) + "\n";
  }
  EXPECT_EQ(JoinedWords(MhtText(mime + "Content-Type: text/plain\n\ndeep\n")), "deep");
}

// Random and cut-off input, under the sanitizers: no crash, no hang, valid UTF-8 out, and
// the same text whatever the pieces.
std::string RandomDocument(std::mt19937& random, bool mime) {
  // Besides markup the list has input that is broken on purpose: the first two bytes of a
  // three-byte character, and FF, which never occurs in UTF-8. The zero byte needs the count
  // constructor, since a literal "\0" would convert to an empty string.
  static const std::vector<std::string> kHtmlParts = {"<",
                                                      ">",
                                                      "</",
                                                      "<!--",
                                                      "-->",
                                                      "--",
                                                      "!",
                                                      "<!",
                                                      "<?",
                                                      "&",
                                                      "&amp",
                                                      ";",
                                                      "&#x",
                                                      "&#",
                                                      "9",
                                                      "F",
                                                      "<script>",
                                                      "</script>",
                                                      "<!--<script>",
                                                      "<style>",
                                                      "</style",
                                                      "<title>",
                                                      "</title>",
                                                      "<svg>",
                                                      "</svg>",
                                                      "<math>",
                                                      "<![CDATA[",
                                                      "]]>",
                                                      "]",
                                                      "<p>",
                                                      "<b>",
                                                      "=",
                                                      "\"",
                                                      "'",
                                                      " ",
                                                      "\n",
                                                      "a",
                                                      "word",
                                                      "\xC3\xA9",
                                                      "\xE6\x97",
                                                      "\xFF",
                                                      std::string(1, '\0'),
                                                      "<plaintext>",
                                                      "<xmp>",
                                                      "<textarea>",
                                                      "</textarea ",
                                                      "<desc>",
                                                      "<mi>",
                                                      "<br/>",
                                                      "<meta charset=",
                                                      "utf-8"};
  // Field names, values, boundary lines and line ends are separate pieces, so headers come out
  // whole, cut short or run together. Boundaries b and c can open within one another and close in
  // the wrong order.
  static const std::vector<std::string> kMimeParts = {"\r\n",
                                                      "\n",
                                                      "--b",
                                                      "--b--",
                                                      "--c",
                                                      "Content-Type: ",
                                                      "multipart/mixed; boundary=b",
                                                      "multipart/related; boundary=\"c\"",
                                                      "text/html",
                                                      "text/plain; charset=utf-8",
                                                      "message/rfc822",
                                                      "Content-Transfer-Encoding: ",
                                                      "base64",
                                                      "quoted-printable",
                                                      "=",
                                                      "=3D",
                                                      "=\r\n",
                                                      "SGVsbG8=",
                                                      " ",
                                                      "\t",
                                                      "word",
                                                      "<p>",
                                                      "&amp;",
                                                      "charset*0=",
                                                      "\xC3",
                                                      "\xFF",
                                                      ";",
                                                      ":",
                                                      "\"",
                                                      "(",
                                                      "*="};
  const auto& parts = mime ? kMimeParts : kHtmlParts;
  std::string document;
  // Zero is possible, so the empty document is tested too.
  const std::size_t count = random() % 200;
  for (std::size_t i = 0; i < count; ++i) {
    // About one step in eight adds a single byte of any value, to reach input that the lists do
    // not foresee.
    if (random() % 8 == 0) {
      document += static_cast<char>(random() % 256);
    } else {
      document += parts[random() % parts.size()];
    }
  }
  return document;
}

// Walks the text one character at a time; a negative code point marks bytes that do not decode.
// Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePage::Char c = NextUtf8(text, pos);
    if (c.code_point < 0) return false;
    pos += c.length;
  }
  return true;
}

TEST(FullTextFuzz, RandomAndCutOffInputEndsWell) {
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    // Even seeds make MIME documents and odd ones HTML, 200 of each.
    const bool mime = seed % 2 == 0;
    std::string document = RandomDocument(random, mime);
    // The added 1 lets the length be anything from 0 to the full size, and keeps the remainder
    // from dividing by zero when the document is empty.
    if (seed % 3 == 0) document.resize(random() % (document.size() + 1));  // cut off
    SCOPED_TRACE(seed);
    const std::string whole = mime ? MhtText(document) : HtmlText(document);
    // Pieces of 1 to 13 bytes, the size drawn from the same generator, so the seed in the trace is
    // enough to repeat a failure.
    const std::size_t piece = 1 + random() % 13;
    EXPECT_EQ(mime ? MhtText(document, piece) : HtmlText(document, piece), whole);
    // Checking the whole reading is enough, as the one in pieces has just been compared with it.
    EXPECT_TRUE(IsValidUtf8(whole));
  }
}

}  // namespace
}  // namespace brenfold
