// The states in which the tokenizer reads what is never text, script data and comments:
// only where they end matters.
#include "indexing/full_text/html_text.h"
#include "indexing/full_text/html_text_states.h"

namespace brenfold::full_text {

using markup::EqualsLower;
using markup::IsAlpha;
using markup::IsSpace;

// The three lambdas carry the moves that several states share; each takes the states to go to as
// arguments and returns whether the byte was consumed, as the Step functions do.
bool HtmlTextExtractor::StepScript(unsigned char c) {
  // Script data is never text: only where it ends matters.
  const auto end_tag_name = [this, c](State fallback) {
    if (IsAlpha(c)) {
      pending_ += static_cast<char>(c);
      // "script" has six letters, so a seventh rules it out. The letter can be consumed, as
      // letters mean nothing in either fallback state.
      if (pending_.size() > 6) state_ = fallback;
      return true;
    }
    if ((IsSpace(c) || c == '/' || c == '>') && EqualsLower(pending_, "script")) {
      // Script data ends here, in the escaped state as well. The delimiter is left for kTagName,
      // which finishes the tag and reaches EndTag through EmitTag.
      StartTagName(true);
      tag_.assign(std::string_view("script"));
      state_ = State::kTagName;
      return false;
    }
    state_ = fallback;
    return false;
  };
  const auto double_escape_edge = [this, c](State on_script, State otherwise) {
    if (IsSpace(c) || c == '/' || c == '>') {
      // No tag comes of this name, it only moves between escaped and double-escaped, so unlike in
      // end_tag_name the delimiter is consumed.
      state_ = EqualsLower(pending_, "script") ? on_script : otherwise;
      return true;
    }
    if (IsAlpha(c)) {
      // Seven letters are enough to tell a longer name from "script", so the rest are consumed
      // without being stored.
      if (pending_.size() < 7) pending_ += static_cast<char>(c);
      return true;
    }
    state_ = otherwise;
    return false;
  };
  // The escaped and double-escaped states alike: "-", "--" and "-->" that returns to script
  // data.
  const auto escaped_dashes = [this, c](State escaped, State dash, State dash_dash,
                                        State less_than) {
    if (c == '<') {
      state_ = less_than;
    } else if (c == '-') {
      // The first '-' leads to dash and each later one to dash_dash, so "--->" closes as "-->"
      // does.
      state_ = state_ == escaped ? dash : dash_dash;
    } else {
      // A '>' returns to script data only after two dashes; after one, or none, it is ordinary
      // content.
      state_ = c == '>' && state_ == dash_dash ? State::kScriptData : escaped;
    }
    return true;
  };
  switch (state_) {
    case State::kScriptLessThan:
      if (c == '/') {
        pending_.clear();
        state_ = State::kScriptEndTagOpen;
        return true;
      }
      if (c == '!') {
        state_ = State::kScriptEscapeStart;
        return true;
      }
      // The byte is read again as script data, so in "<</script>" the second '<' still begins the
      // end tag.
      state_ = State::kScriptData;
      return false;
    case State::kScriptEndTagOpen:
      // Not consumed in either case: a first letter has to reach pending_, and a '<' has to be
      // seen again.
      state_ = IsAlpha(c) ? State::kScriptEndTagName : State::kScriptData;
      return false;
    case State::kScriptEndTagName: return end_tag_name(State::kScriptData);
    case State::kScriptEscapeStart:
      if (c == '-') {
        state_ = State::kScriptEscapeStartDash;
        return true;
      }
      state_ = State::kScriptData;
      return false;
    case State::kScriptEscapeStartDash:
      if (c == '-') {
        // The two dashes of the opening already count as closing ones, so "<!-->" is back in
        // script data at its '>'.
        state_ = State::kScriptEscapedDashDash;
        return true;
      }
      state_ = State::kScriptData;
      return false;
    case State::kScriptEscaped:
    case State::kScriptEscapedDash:
    case State::kScriptEscapedDashDash:
      return escaped_dashes(State::kScriptEscaped, State::kScriptEscapedDash,
                            State::kScriptEscapedDashDash, State::kScriptEscapedLessThan);
    case State::kScriptEscapedLessThan:
      if (c == '/') {
        pending_.clear();
        state_ = State::kScriptEscapedEndTagOpen;
        return true;
      }
      pending_.clear();
      // A letter after '<' may spell a nested "<script", and is kept for double_escape_edge to
      // collect from an empty pending_.
      state_ = IsAlpha(c) ? State::kScriptDoubleEscapeStart : State::kScriptEscaped;
      return false;
    case State::kScriptEscapedEndTagOpen:
      state_ = IsAlpha(c) ? State::kScriptEscapedEndTagName : State::kScriptEscaped;
      return false;
    case State::kScriptEscapedEndTagName: return end_tag_name(State::kScriptEscaped);
    case State::kScriptDoubleEscapeStart:
      return double_escape_edge(State::kScriptDoubleEscaped, State::kScriptEscaped);
    case State::kScriptDoubleEscaped:
    case State::kScriptDoubleEscapedDash:
    case State::kScriptDoubleEscapedDashDash:
      return escaped_dashes(State::kScriptDoubleEscaped, State::kScriptDoubleEscapedDash,
                            State::kScriptDoubleEscapedDashDash,
                            State::kScriptDoubleEscapedLessThan);
    // In double-escaped data "</script>" does not end the element. It leads back to escaped data,
    // so after "<!--<script>" the first end tag closes the inner script and the second one the
    // element.
    case State::kScriptDoubleEscapedLessThan:
      if (c == '/') {
        pending_.clear();
        state_ = State::kScriptDoubleEscapeEnd;
        return true;
      }
      state_ = State::kScriptDoubleEscaped;
      return false;
    case State::kScriptDoubleEscapeEnd:
      return double_escape_edge(State::kScriptEscaped, State::kScriptDoubleEscaped);
    default: return true;
  }
}

bool HtmlTextExtractor::StepComment(unsigned char c) {
  // A comment's text is never kept: only where it ends matters.
  switch (state_) {
    case State::kCommentStart:
      if (c == '-') {
        state_ = State::kCommentStartDash;
        return true;
      }
      state_ = c == '>' ? State::kData : State::kComment;  // "<!-->" ends at once
      return c == '>';
    // "<!--->" ends at once as well. Any other byte is read again in kComment, where a '<'
    // matters.
    case State::kCommentStartDash:
      if (c == '-') {
        state_ = State::kCommentEnd;
        return true;
      }
      state_ = c == '>' ? State::kData : State::kComment;
      return c == '>';
    case State::kComment:
      if (c == '<') state_ = State::kCommentLessThan;
      if (c == '-') state_ = State::kCommentEndDash;
      return true;
    // These states follow a "<!--" inside the comment. It opens nothing, but its dashes may be the
    // ones that close the comment.
    case State::kCommentLessThan:
      if (c == '!') {
        state_ = State::kCommentLessThanBang;
        return true;
      }
      // Stays here, because the latest '<' may be the one that "!--" follows.
      if (c == '<') return true;
      state_ = State::kComment;
      return false;
    case State::kCommentLessThanBang:
      if (c == '-') {
        state_ = State::kCommentLessThanBangDash;
        return true;
      }
      state_ = State::kComment;
      return false;
    case State::kCommentLessThanBangDash:
      if (c == '-') {
        state_ = State::kCommentLessThanBangDashDash;
        return true;
      }
      state_ = State::kCommentEndDash;
      return false;
    // Consumes nothing and takes the two dashes as a possible end: in "<!-- a <!-->" the final '>'
    // closes the comment.
    case State::kCommentLessThanBangDashDash: state_ = State::kCommentEnd; return false;
    case State::kCommentEndDash:
      if (c == '-') {
        state_ = State::kCommentEnd;
        return true;
      }
      state_ = State::kComment;
      return false;
    case State::kCommentEnd:
      if (c == '>') {
        state_ = State::kData;
      } else if (c == '!') {
        state_ = State::kCommentEndBang;
      } else if (c != '-') {
        state_ = State::kComment;
        return false;
      }
      return true;
    // "--!>" ends a comment too. After "--!" a '-' counts as the first dash of a new end.
    case State::kCommentEndBang:
      if (c == '-') {
        state_ = State::kCommentEndDash;
        return true;
      }
      if (c == '>') {
        state_ = State::kData;
        return true;
      }
      state_ = State::kComment;
      return false;
    default: return true;
  }
}

}  // namespace brenfold::full_text
