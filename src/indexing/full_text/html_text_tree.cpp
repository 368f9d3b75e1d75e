// What the reader follows of the tree builder: the elements that start and end foreign
// content (SVG, MathML and the HTML inside their integration points), and the elements that
// switch the tokenizer to raw text or break words.
#include "indexing/full_text/html_elements.h"
#include "indexing/full_text/html_text.h"
#include "indexing/full_text/html_text_states.h"

namespace brenfold::full_text {

namespace {

// Deeper SVG and MathML is counted, not kept.
constexpr std::size_t kForeignDepth = 256;
constexpr std::size_t kHtmlInIntegrationPoint = 64;

}  // namespace

bool HtmlTextExtractor::InForeign() const {
  return !foreign_.empty() || foreign_overflow_ > 0;
}

// CDATA sections belong to SVG and MathML elements, not to HTML ones inside their
// integration points.
bool HtmlTextExtractor::CdataAllowed() const {
  if (foreign_overflow_ > 0) return true;
  return !foreign_.empty() &&
         !(foreign_.back().integration_point && !foreign_.back().html_open.empty());
}

void HtmlTextExtractor::LeaveForeignContent() {
  // The elements it closes end there, as their end tags would.
  if (foreign_overflow_ > 0 || (!foreign_.empty() && !foreign_.back().integration_point)) {
    Break();
  }
  foreign_overflow_ = 0;
  while (!foreign_.empty() && !foreign_.back().integration_point) foreign_.pop_back();
  ForeignChanged();
}

void HtmlTextExtractor::ForeignChanged() {
  foreign_hidden_ = false;
  for (const ForeignElement& element : foreign_) foreign_hidden_ |= element.hidden;
}

void HtmlTextExtractor::StartTag() {
  const std::uint8_t traits = TraitsOf(tag_);
  if (InForeign() && (foreign_overflow_ > 0 || !foreign_.back().integration_point)) {
    if ((traits & kLeavesForeign) == 0) {
      // A foreign element: its content is foreign too, whatever its name.
      Break();
      if (self_closing_) return;
      if (foreign_.size() == kForeignDepth || foreign_overflow_ > 0) {
        ++foreign_overflow_;
        return;
      }
      const bool svg = foreign_.back().svg;
      const bool integration_point =
          svg ? (tag_ == "foreignobject" || tag_ == "desc" || tag_ == "title")
              : (tag_ == "mi" || tag_ == "mo" || tag_ == "mn" || tag_ == "ms" || tag_ == "mtext");
      const bool hidden = tag_ == "script" || tag_ == "style";
      foreign_.push_back({tag_, integration_point, svg, hidden, {}});
      foreign_hidden_ |= hidden;
      return;
    }
    LeaveForeignContent();
  }
  if (traits & kBreaksWords) Break();
  if (!foreign_.empty() && foreign_overflow_ == 0 && (traits & kVoid) == 0 && tag_ != "svg" &&
      tag_ != "math") {
    // The HTML content of an integration point, as far as the bound allows.
    std::vector<std::string>& open = foreign_.back().html_open;
    if (open.size() < kHtmlInIntegrationPoint) open.push_back(tag_);
  }
  if (tag_ == "svg" || tag_ == "math") {
    if (!self_closing_ && foreign_.size() < kForeignDepth) {
      foreign_.push_back({tag_, false, tag_ == "svg", false, {}});
    }
    return;
  }
  // An HTML element that switches the tokenizer: its self-closing flag changes nothing.
  if (traits & kScriptContent) {
    state_ = State::kScriptData;
  } else if (traits & (kHiddenRawText | kShownRawText | kReplaceableText)) {
    raw_shown_ = (traits & (kShownRawText | kReplaceableText)) != 0;
    state_ = traits & kReplaceableText ? State::kRcdata : State::kRawText;
    raw_state_ = state_;
  } else if (traits & kPlainText) {
    raw_shown_ = true;
    state_ = State::kPlaintext;
  } else {
    return;
  }
  raw_name_ = tag_;
}

void HtmlTextExtractor::EndTag() {
  const bool closes_raw_text = raw_name_ == tag_;
  if (closes_raw_text) {
    raw_name_.clear();
    raw_shown_ = false;
  }
  // Inside HTML content of an integration point, an end tag is HTML's: it closes no SVG or
  // MathML element.
  const bool html_inside = foreign_overflow_ == 0 && !foreign_.empty() &&
                           foreign_.back().integration_point && !foreign_.back().html_open.empty();
  if (InForeign() && !html_inside) {
    if (foreign_overflow_ == 0 && !foreign_.back().integration_point &&
        (tag_ == "br" || tag_ == "p")) {
      LeaveForeignContent();
    } else if (foreign_overflow_ > 0) {
      --foreign_overflow_;
      Break();
      return;
    } else {
      for (std::size_t i = foreign_.size(); i-- > 0;) {
        if (foreign_[i].name == tag_) {
          foreign_.resize(i);
          ForeignChanged();
          Break();
          return;
        }
      }
    }
  }
  // An end tag that closes nothing is dropped by the tree and joins the words on either
  // side, as the page shows them: one of a raw-text element that is not open, of an SVG or
  // MathML element outside them.
  const std::uint8_t traits = TraitsOf(tag_);
  constexpr std::uint8_t kRawText =
      kScriptContent | kHiddenRawText | kShownRawText | kReplaceableText | kPlainText;
  if (tag_ == "svg" || tag_ == "math") return;
  if (html_inside) {
    // It closes the HTML element it names, and those opened after it; one it names none
    // of is dropped, as the tree drops it at the integration point.
    std::vector<std::string>& open = foreign_.back().html_open;
    for (std::size_t i = open.size(); i-- > 0;) {
      if (open[i] == tag_) {
        open.resize(i);
        break;
      }
    }
  }
  if ((traits & kRawText) && !closes_raw_text) return;
  if (traits & kBreaksWords) Break();
}

}  // namespace brenfold::full_text
