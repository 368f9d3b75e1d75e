// Documents and the words of their text, which the full-text readers' tests run on every
// system and the Linux tests also check against gumbo and GMime. Where those differ from
// the HTML standard or the MIME RFCs, `reference_differs` says how; the standard's reading
// is the one written here.
#pragma once

#include <ostream>
#include <string_view>

namespace brenfold::testing {

// Fixed input and expected output for tests of the HTML and MIME text readers. Each row pairs a
// whole document with the words its text must give, joined by single spaces as JoinedWords() in
// full_text_words.h joins them, so punctuation and the width of white space play no part. An empty
// `reference_differs` records no difference from the reference parser. The members are views of
// string literals, which keeps the tables constexpr, but a view made from a literal this way stops
// at its first NUL byte. GoogleTest finds PrintTo() by argument-dependent lookup, so it has to
// stay in this namespace.
struct FullTextCase {
  std::string_view name;
  std::string_view document;
  std::string_view words;
  std::string_view reference_differs = {};
};

// A case shows as its name in the tests' names.
inline void PrintTo(const FullTextCase& c, std::ostream* out) {
  *out << c.name;
}

// The spaces in `words` count as much as the letters: inline elements join text, blocks and hidden
// scripts part it, and a stray end tag does neither. In the middle part of script_escapes the
// comment's end also ends the escape, so the next script end tag closes the element; `y` is then
// shown, the second end tag matches nothing, and `ytwo` is one word. Named references take the
// longest name that fits: `&notin;` is ∉, while `&notit;` is ¬ and then `it`. Numeric ones for
// zero, a surrogate or a value past U+10FFFF give U+FFFD.
inline constexpr FullTextCase kHtmlCases[] = {
    {"inline_elements_join", "<p>Hello <b>wor</b>ld <custom-el>ab</custom-el>cd</p>",
     "Hello world abcd"},
    {"blocks_break_words",
     "one<p>two</p>three<br>four<div>five</div>six<h1>seven</h1>eight<ul><li>nine<li>ten</ul>"
     "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>end",
     "one two three four five six seven eight nine ten a b c end"},
    {"named_references",
     "&amp; &lt;b&gt; caf&eacute; &notit; &notin; &ampx &AMP; &Eacute "
     "&CounterClockwiseContourIntegral; "
     "&nosuchname; &; &NotNestedLessLess; &nGt;",
     "b café ¬it ∉ x É ∳ nosuchname \xE2\xAA\xA1\xCC\xB8 \xE2\x89\xAB\xE2\x83\x92"},
    {"numeric_references",
     "&#65;&#x42;&#X43 &#128; &#x9F; &#x81; &#0; &#xD800; &#x110000; &#99999999999999; &#x; &#;",
     "ABC € Ÿ \xC2\x81 \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD x"},
    {"scripts_and_styles",
     "a<script>var x = '</p>'; if (a<b) {}</script>b<style>p { color: red }</style>c"
     "<script type=module>import x</script>d",
     "a b c d"},
    {"script_end_tag_oddities",
     "<script>a</script >b<script>c</script foo=\"bar\">d<SCRIPT>e</SCRIPT>f"
     "<script>g</scriptx>h</script>i<script><!--<script>j</script>k</script>l-->m</script>n",
     "b d f i l mn"},
    {"script_escapes",
     "<script><!-- x --></script>one<script><!--<script>--></script>y</script>two"
     "<script><!--<script></script >--></script>three",
     "one ytwo three"},
    {"comments",
     "one <!-- two --> three <!---> four <!--> five <!-- x --!> six <!-- <!-- y --> seven "
     "<!-- z --!-> w --> eight <!-- <!--> nine",
     "one three four five six seven eight nine"},
    {"doctype_and_bogus_comments",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD>x\"><?xml version?> a <!x> b </ > c </#> d", "x a b c d"},
    {"unclosed_tags", "x < y & z <3 a& b</p", "x y z 3 a b"},
    {"unclosed_attribute", "<p>before<a href=\"x>lost</a> text", "before"},
    {"attributes_hide_their_text",
     "<img alt=\"not text\" src=x>one <a title='no &amp; way' href=y>two</a>"
     "<p class=z data-x=\"</p>\">three",
     "one two three"},
    {"rcdata_elements",
     "<title>T &amp; <b>x</b></title><textarea>a</textarea >b</textarea><title>q</titlex></title>",
     "T b x b a b q titlex"},
    {"raw_text_elements",
     "<xmp><b>shown</b> &amp;</xmp><noscript>hidden</noscript><iframe>frame</iframe>"
     "<noembed>e</noembed><noframes>f</noframes>z",
     "b shown b amp z"},
    {"plaintext", "<p>a<plaintext>b</plaintext><i>c &amp;", "a b plaintext i c amp"},
    {"cdata_in_foreign_content",
     "<svg><![CDATA[in svg]]></svg> <![CDATA[outside]]> after <math><![CDATA[m]]]]></math>",
     "in svg after m"},
    {"foreign_content",
     "<svg><title>T</title><desc><b>D</b></desc><text>S<tspan>p</tspan></text>"
     "<style>hidden</style><script>no</script></svg><math><mi>x</mi><mo>+</mo></math>after",
     "T D S p x after"},
    {"foreign_content_ends_at_html_elements",
     "<svg>s1<b>bold</b><![CDATA[gone]]></svg>tail <math><mtext><script>x</script>m</mtext></math>",
     "s1 boldtail m"},
    {"end_tags_inside_html_in_foreign_content",
     "<svg><foreignObject><i>a</foreignObject>b</i></foreignObject>c<![CDATA[d]]></svg>", "ab cd"},
    {"foreign_end_tags_with_spaces",
     "<svg><script>hidden</script >shown <g>a</g x=y>b</svg> <math><mi>m</mi ></math>end",
     "shown a b m end",
     "gumbo closes an SVG or MathML element only when '>' follows its end tag's name at once; "
     "white space or attributes before the '>' leave the end tag the same"},
    {"p_and_br_end_tags_leave_foreign_content",
     "<svg><text>a</p><title>t &amp; <b>x</b></title></svg>z<math><mi>b</mi><mo>c</br>d</math>",
     "a t b x b z b c d",
     "gumbo predates the rule that </p> and </br> close SVG and MathML, so that the <title> "
     "after them is HTML's (raw text) there"},
    {"noscript_in_head", "<head><noscript><p>hidden</p></noscript></head><body>shown", "shown",
     "gumbo parses as with scripting off, which shows what <noscript> holds; browsers, "
     "whose reading the text follows, run with scripting on"},
    {"nested_lists_and_forms",
     "<form><select><option>red<option>green</select><button>go</button>"
     "<input value=no></form>",
     "red green go"},
};

// Rows use CRLF, bare LF or both, and a reader must take each. Preambles, epilogues, style sheets
// and images give no words. In quoted_printable_edges `wo=` and `rd` join across the soft break,
// `=3d=3D` decodes to two equals signs and so to no word, and the malformed `=ZZ=4` stays as
// written, leaving `ZZ` and `4`. In charset_parameters the pieces `par` and `ts` make the boundary
// `parts`, and `iso-8859` and `-1` the charset that turns E9 into é. In shift_jis_part the byte 7B
// is the second half of 本, not an ASCII brace.
inline constexpr FullTextCase kMimeCases[] = {
    {"web_archive",
     "From: <Saved by a browser>\r\n"
     "Subject: Page\r\n"
     "MIME-Version: 1.0\r\n"
     "Content-Type: multipart/related;\r\n"
     "\ttype=\"text/html\";\r\n"
     "\tboundary=\"----=_NextPart_000_0000_01D00000.00000000\"\r\n"
     "\r\n"
     "This is a multi-part message in MIME format.\r\n"
     "\r\n"
     "------=_NextPart_000_0000_01D00000.00000000\r\n"
     "Content-Type: text/html;\r\n"
     "\tcharset=\"utf-8\"\r\n"
     "Content-Transfer-Encoding: quoted-printable\r\n"
     "Content-Location: file:///page.htm\r\n"
     "\r\n"
     "<html><head><title>Gr=C3=BC=C3=9Fe</title></head><body><p class=3D\"x\">soft=\r\n"
     "ly broken</p><script>hidden()</script>caf=C3=A9</body></html>\r\n"
     "\r\n"
     "------=_NextPart_000_0000_01D00000.00000000\r\n"
     "Content-Type: image/png\r\n"
     "Content-Transfer-Encoding: base64\r\n"
     "\r\n"
     "aW1hZ2U=\r\n"
     "\r\n"
     "------=_NextPart_000_0000_01D00000.00000000--\r\n",
     "Grüße softly broken café"},
    {"nested_multiparts",
     "Content-Type: multipart/related; boundary=outer\n"
     "\n"
     "--outer\n"
     "Content-Type: multipart/alternative; boundary=\"inner\"\n"
     "\n"
     "preamble words\n"
     "--inner\n"
     "Content-Type: text/plain; charset=us-ascii\n"
     "\n"
     "plain one\n"
     "--inner\n"
     "Content-Type: text/html; charset=utf-8\n"
     "\n"
     "<p>html two</p>\n"
     "--inner--\n"
     "epilogue words\n"
     "--outer\n"
     "Content-Type: text/css\n"
     "\n"
     "body { color: red }\n"
     "--outer--\n",
     "plain one html two"},
    {"missing_final_boundary",
     "Content-Type: multipart/mixed; boundary=b1\r\n\r\n--b1\r\nContent-Type: text/plain\r\n\r\n"
     "first part\r\n--b1\r\nContent-Type: text/plain\r\n\r\nsecond part, cut off",
     "first part second part cut off"},
    {"inner_part_closed_by_outer_boundary",
     "Content-Type: multipart/mixed; boundary=o\n\n--o\nContent-Type: multipart/mixed; "
     "boundary=i\n\n--i\nContent-Type: text/plain\n\ninner\n--o\nContent-Type: text/plain\n\n"
     "outer\n--o--\n",
     "inner outer"},
    {"quoted_printable_edges",
     "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: Quoted-Printable\n\n"
     "wo=\nrd =3d=3D spa=\r\nced tail   \n=ZZ=4 =C3=A9t=C3=A9 end=\n",
     "word spaced tail ZZ 4 été end"},
    {"quoted_printable_padded_soft_break",
     "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\nsoft=  \nly\n",
     "softly",
     "GMime takes \"=\" followed by white space for no soft line break; RFC 2045 deletes "
     "white space at a line's end first, which leaves \"=\" ending the line: a soft break"},
    {"base64_with_junk",
     "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
     "SGVs bG8g!!d29y\nbGQg\n*Y2Fmw6k=\n",
     "Hello world café"},
    {"charset_parameters",
     "Content-Type: multipart/mixed; boundary*0=\"par\"; boundary*1=\"ts\"\n\n--parts\n"
     "Content-Type: text/plain (a comment); charset*0=iso-8859; charset*1=-1\n"
     "Content-Transfer-Encoding: quoted-printable\n\ncaf=E9\n--parts\n"
     "Content-Type: text/plain; charset*=us-ascii'en'utf-8\n\nna\xC3\xAFve\n--parts--\n",
     "café naïve"},
    {"part_without_content_type",
     "Content-Type: multipart/mixed; boundary=x\n\n--x\n\nplain by default\n--x\n"
     "Content-Type: application/octet-stream\n\nnot text\n--x--\n",
     "plain by default"},
    {"enclosed_message",
     "Content-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: message/rfc822\n\n"
     "Subject: inner\nContent-Type: text/html; charset=utf-8\n\n<p>enclosed</p> &amp; more\n"
     "--m--\n",
     "enclosed more"},
    {"base64_ends_at_its_padding",
     "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
     "SGVsbG8g=\nd29ybGQ=\n",
     "Hello"},
    {"unreadable_content_type_is_plain_text",
     "Content-Type: multipart/mixed; boundary=x\n\n--x\nContent-Type: text\n\nplain as RFC 2045 "
     "says\n--x--\n",
     "plain as RFC 2045 says",
     "GMime takes a part whose Content-Type it cannot read for no text; RFC 2045 has it read "
     "as text/plain, as a part without one is"},
    {"boundary_lookalikes",
     "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\n"
     "--bee is no boundary\n--b \t\nContent-Type: text/plain\n\nafter padded\n--b--  \n",
     "bee is no boundary after padded"},
    {"shift_jis_part",
     "Content-Type: multipart/related; boundary=j\n\n--j\nContent-Type: text/html; "
     "charset=Shift_JIS\nContent-Transfer-Encoding: quoted-printable\n\n<p>=93=FA=96=7B</p>\n--j\n"
     "Content-Type: text/plain; charset=\"shift_jis\"\nContent-Transfer-Encoding: base64\n\n"
     "i+CXag==\n--j--\n",
     "日本 金曜"},
    {"html_part_charset_beats_its_meta",
     "Content-Type: text/html; charset=utf-8\n\n<meta charset=windows-1252><p>caf\xC3\xA9</p>\n",
     "café"},
    {"single_part_html",
     "MIME-Version: 1.0\r\nContent-Type: text/html; charset=\"windows-1252\"\r\n"
     "Content-Transfer-Encoding: 8bit\r\n\r\n<b>caf\xE9</b> &#x263A;\r\n",
     "café ☺"},
};

}  // namespace brenfold::testing
