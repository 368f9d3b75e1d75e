// The full-text readers against the references Debian has on Linux: gumbo's tree for HTML
// and GMime's parts for MIME, compared as the same sequence of words. Where a reference
// departs from the HTML standard or the RFCs, the case says so and is checked against the
// standard's words alone (full_text_test.cpp).
#include <gmime/gmime.h>
#include <gtest/gtest.h>
#include <gumbo.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "indexing/full_text/html_elements.h"
#include "support/full_text_cases.h"
#include "support/full_text_words.h"

namespace brenfold {
namespace {

using testing::FullTextCase;
using testing::JoinedWords;

// Only 'A' to 'Z' change, by adding 32, so "SCRIPT" becomes "script" while the bytes of a
// multi-byte UTF-8 character pass through as they are. No locale plays a part.
std::string LowerOf(std::string_view text) {
  std::string out;
  for (char c : text) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return out;
}

// Gives a lower-case name for any element, so that TreeText can compare it and look it up. Gumbo
// has names only for the tags it knows; for the others the name is cut out of the source text of
// the start tag. That text points into the parsed buffer, which must therefore outlive the tree
// walk.
std::string NameOf(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  // A copy, because the next call narrows the piece in place from the whole tag, such as "<Foo
  // a=b>", to its name, "Foo". The element itself keeps its original text.
  GumboStringPiece piece = element.original_tag;
  gumbo_tag_from_original_text(&piece);
  return LowerOf(std::string_view(piece.data, piece.length));
}

// The tree's text, without what the page does not show, with the same breaks as ours: at
// the elements that break words, and at every SVG and MathML element.
void TreeText(const GumboNode* node, std::string& out) {
  switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    // White space between elements has a node type of its own. Without it "<b>a</b> <b>b</b>"
    // would come out as one word.
    case GUMBO_NODE_WHITESPACE: out += node->v.text.text; return;
    case GUMBO_NODE_DOCUMENT:
      for (unsigned i = 0; i < node->v.document.children.length; ++i) {
        TreeText(static_cast<const GumboNode*>(node->v.document.children.data[i]), out);
      }
      return;
    case GUMBO_NODE_ELEMENT:
    // A template node keeps its data in the same union member as an element, so both kinds take
    // this path.
    case GUMBO_NODE_TEMPLATE: {
      const GumboElement& element = node->v.element;
      const std::string name = NameOf(element);
      // The traits come from the full-text code's own table, so the comparison tests how markup is
      // parsed, not which elements are listed as breaking words or hidden.
      const std::uint8_t traits = full_text::TraitsOf(name);
      const bool breaks =
          element.tag_namespace != GUMBO_NAMESPACE_HTML || (traits & full_text::kBreaksWords);
      if (breaks) out += '\n';
      // "script" and "style" hide their content in every namespace, SVG included. The other
      // raw-text names hide it only in HTML, since an SVG or MathML element of the same name is an
      // ordinary element whose text counts.
      const bool hidden =
          name == "script" || name == "style" ||
          (element.tag_namespace == GUMBO_NAMESPACE_HTML && (traits & full_text::kHiddenRawText));
      if (!hidden) {
        for (unsigned i = 0; i < element.children.length; ++i) {
          TreeText(static_cast<const GumboNode*>(element.children.data[i]), out);
        }
      }
      // The closing break is written for a hidden element too, so the words on either side of it
      // stay apart. Breaks that double up do no harm, because the tests compare words and not the
      // text itself.
      if (breaks) out += '\n';
      return;
    }
    default: return;  // comments
  }
}

// Expects UTF-8, the only encoding gumbo reads; PartsText converts a part before it calls this.
std::string GumboText(std::string_view utf8) {
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size());
  std::string text;
  TreeText(output->document, text);
  // The tree owns its nodes and their text, so it may go only after TreeText has copied what it
  // needs. The options must be those of the parse, since they carry the allocator that made the
  // tree.
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return text;
}

class HtmlReference : public ::testing::TestWithParam<FullTextCase> {};

TEST_P(HtmlReference, GivesGumbosWords) {
  const FullTextCase& c = GetParam();
  // The skip returns from the test, so a case with a stated reason never reaches the comparison,
  // and the reason shows in the test's output.
  if (!c.reference_differs.empty()) GTEST_SKIP() << c.reference_differs;
  EXPECT_EQ(JoinedWords(testing::HtmlText(c.document)), JoinedWords(GumboText(c.document)));
}

// The case's name becomes the test's name, so it must be unique in the table and hold only
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(FullText, HtmlReference, ::testing::ValuesIn(testing::kHtmlCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random documents from pieces of markup give gumbo's words, whatever the pieces make of
// them, with the pieces of the cases above where gumbo departs from the standard left out
// (<noscript>, </p> and </br> in SVG, end tags with white space before their '>'), and
// those of end tags that would close SVG or MathML from outside it, which the text's reader
// does not follow.
TEST(HtmlReferenceOnRandomDocuments, GivesGumbosWords) {
  // Many pieces are left open on purpose: after "<p title='" everything up to the next "'" is
  // attribute value, markup included. Seeds pick pieces by index, so adding, removing or moving
  // one changes the documents that the seeds stand for.
  static const std::string_view kPieces[] = {"<",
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
                                             "</math>",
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
                                             "\t",
                                             "a",
                                             "word",
                                             "\xC3\xA9",
                                             "<xmp>",
                                             "<textarea>",
                                             "<desc>",
                                             "<mi>",
                                             "<mtext>",
                                             "<br/>",
                                             "<br>",
                                             "<i>",
                                             "<div>",
                                             "<h1>",
                                             "<li>",
                                             "x",
                                             "y",
                                             "&lt",
                                             "&copy2",
                                             "&notin",
                                             "&eacute",
                                             "&AElig;",
                                             "&#128;",
                                             "&#x0;",
                                             "<SCRIPT>",
                                             "<p title='",
                                             "<a href=\"",
                                             "<!DOCTYPE html>",
                                             "<plaintext>",
                                             "<iframe>",
                                             "</iframe>",
                                             "<img alt=x>",
                                             "<span>",
                                             "</ a>",
                                             "<a/b>",
                                             "<!---->"};
  for (unsigned seed = 1; seed <= 10000; ++seed) {
    // The standard fixes the generator's output for a seed, and plain remainders are used instead
    // of the library's distributions, whose results may differ between implementations. A failing
    // seed thus gives the same document anywhere.
    std::mt19937 random(seed);
    std::string document;
    // From 5 to 29 pieces: enough for states to nest, yet short enough to read in a failure
    // message.
    for (std::size_t count = 5 + random() % 25; count > 0; --count) {
      document += kPieces[random() % std::size(kPieces)];
    }
    // ASSERT and not EXPECT, so the first mismatch ends the run with its seed and document.
    ASSERT_EQ(JoinedWords(testing::HtmlText(document)), JoinedWords(GumboText(document)))
        << "seed " << seed << ": " << document;
  }
}

// GMime's text parts, each decoded from its transfer encoding and its charset to UTF-8, the
// HTML ones read by gumbo.
void PartsText(GMimeObject* object, std::string& out) {
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    // Children are visited in document order, as the words are compared in sequence. The part
    // returned is borrowed from the multipart and must not be released here.
    for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
      PartsText(g_mime_multipart_get_part(multipart, i), out);
    }
    return;
  }
  if (GMIME_IS_MESSAGE_PART(object)) {
    // An attached message is entered like a nested document, and its own parts are read by the
    // same rules.
    GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (message != nullptr) PartsText(g_mime_message_get_mime_part(message), out);
    return;
  }
  // A null object ends up here as well, since GObject's type checks are false for null.
  if (!GMIME_IS_PART(object)) return;
  GMimeContentType* type = g_mime_object_get_content_type(object);
  const bool html = g_mime_content_type_is_type(type, "text", "html");
  if (!html && !g_mime_content_type_is_type(type, "text", "plain")) return;
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
  if (content == nullptr) return;
  GMimeStream* stream = g_mime_stream_mem_new();
  // Writing the wrapper to a stream undoes the transfer encoding, such as base64, but leaves the
  // charset as it was.
  g_mime_data_wrapper_write_to_stream(content, stream);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
  // The byte array belongs to the stream, so it is copied out before the stream is released.
  std::string decoded(reinterpret_cast<const char*>(bytes->data), bytes->len);
  g_object_unref(stream);
  const char* charset = g_mime_content_type_get_parameter(type, "charset");
  // Without a charset parameter the bytes are taken as they stand.
  if (charset != nullptr) {
    gchar* utf8 = g_convert(decoded.data(), static_cast<gssize>(decoded.size()), "UTF-8", charset,
                            nullptr, nullptr, nullptr);
    // g_convert gives null for a charset it does not know or bytes that are invalid in it; the
    // part then keeps its unconverted bytes and is not dropped.
    if (utf8 != nullptr) {
      decoded = utf8;
      g_free(utf8);
    }
  }
  out += html ? GumboText(decoded) : decoded;
  // Keeps the last word of one part from joining the first of the next.
  out += '\n';
}

std::string GmimeText(std::string_view document) {
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(document.data(), document.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
  std::string text;
  // When GMime can make no message of the document, the text stays empty.
  if (message != nullptr) {
    PartsText(g_mime_message_get_mime_part(message), text);
    // The parts walked above belong to the message, so it is released only after PartsText is
    // done.
    g_object_unref(message);
  }
  g_object_unref(parser);
  g_object_unref(stream);
  return text;
}

class MimeReference : public ::testing::TestWithParam<FullTextCase> {
 protected:
  // Runs once, before the first test of the suite, as GMime must be initialised before its other
  // calls.
  static void SetUpTestSuite() { g_mime_init(); }
};

TEST_P(MimeReference, GivesGmimesWords) {
  const FullTextCase& c = GetParam();
  if (!c.reference_differs.empty()) GTEST_SKIP() << c.reference_differs;
  EXPECT_EQ(JoinedWords(testing::MhtText(c.document)), JoinedWords(GmimeText(c.document)));
}

INSTANTIATE_TEST_SUITE_P(FullText, MimeReference, ::testing::ValuesIn(testing::kMimeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brenfold
