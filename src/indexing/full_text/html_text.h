// The text of an HTML document as the HTML standard's tokenizer gives it where text is
// concerned: character data and character references, decoded; not tags, attributes,
// comments, doctypes, CDATA outside foreign content, nor the content of script, style,
// noscript (read as with scripting on, as browsers show the page), iframe, noembed and
// noframes. <title>, <textarea>, <xmp> and <plaintext> text counts, and so does the text
// of SVG and MathML. The tree builder is followed only as far as the tokenizer depends on
// it (which elements switch it to raw text, where foreign content begins and ends); text is
// given in the document's order, not in the order a tree would hold it (text that a table
// moves out of itself stays where it stands).
//
// Elements that lay out as blocks, table cells, list items, line breaks and form controls
// put a '\n' into the text, so that words on either side of them stay apart.
//
// Input is UTF-8 given in pieces of any size; memory stays bounded whatever the input (a tag
// name, an attribute, a comment or a line of any length), and broken markup ends as the
// tokenizer ends it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "indexing/full_text/text_sink.h"

namespace brenfold::full_text {

class HtmlTextExtractor {
 public:
  explicit HtmlTextExtractor(TextSink sink);

  // The next piece of the document's text, UTF-8; a character may be split between pieces.
  void Feed(std::string_view utf8);
  // The end of the document: what waits (an unfinished reference, a '<' that began no tag)
  // is resolved and all the text handed to the sink.
  void Finish();

  enum class State : std::uint8_t;  // the tokenizer's, defined where they are used

 private:
  struct ForeignElement {
    std::string name;
    bool integration_point;              // its content is HTML again (svg <title>, math <mi>)
    bool svg;                            // else MathML
    bool hidden;                         // an svg <script> or <style>: no text
    std::vector<std::string> html_open;  // HTML elements open in it, an integration point
  };

  // Each consumes one byte in the current state; false when the byte is to be consumed
  // again in the state it leaves for.
  bool Step(unsigned char c);
  bool StepTag(unsigned char c);
  bool StepRawText(unsigned char c);
  bool StepScript(unsigned char c);
  bool StepComment(unsigned char c);
  bool StepReference(unsigned char c);
  void Replay(std::string_view bytes);

  void StartTagName(bool end_tag);
  void EmitTag();
  void StartTag();
  void EndTag();
  bool InForeign() const;
  bool CdataAllowed() const;
  void LeaveForeignContent();
  void ForeignChanged();
  void FinishNamedReference();
  void FinishNumericReference();

  bool TextShown() const;
  void Text(std::string_view text);
  void Text(char c) { Text(std::string_view(&c, 1)); }
  void CodePoint(char32_t c);
  void Break();
  void Flush();

  TextSink sink_;
  State state_;
  State return_state_;  // where a character reference returns to
  State raw_state_;     // RCDATA or RAWTEXT, which a '<' in them returns to
  std::string out_;
  bool broken_ = true;  // the last text handed out ends with a break

  std::string tag_;  // the tag's name, lower case, up to its longest that matters
  bool tag_too_long_ = false;
  bool end_tag_ = false;
  bool self_closing_ = false;

  std::string raw_name_;    // the element whose end tag ends the raw text
  bool raw_shown_ = false;  // its text counts (<xmp>, <title>, <textarea>)
  std::string pending_;     // "</name" that may yet turn out to be that end tag
  std::string reference_;   // after the '&'
  std::uint32_t number_ = 0;
  std::string declaration_;  // after "<!": "--", "doctype" or "[CDATA[" as it comes
  std::string code_point_;   // a reference's character, as UTF-8

  std::vector<ForeignElement> foreign_;  // the open SVG and MathML elements, innermost last
  std::size_t foreign_overflow_ = 0;     // those past the stack's bound
  bool foreign_hidden_ = false;          // one of them is hidden
};

}  // namespace brenfold::full_text
