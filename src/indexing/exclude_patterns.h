// Patterns that leave entries out of a run (brenfold-cli --exclude), as .gitignore writes
// them: relative to the text folder, '*', '?', '[...]' within a name, '**' across folders,
// a trailing '/' for folders alone, a '/' at the start or inside anchoring the pattern at
// the text folder (else it matches a name at any depth, folders too), '!' taking back in
// what an earlier pattern left out; the last pattern that matches decides. Names are matched
// as the page reads them (platform/name_text.h), a character at a time, and letter case
// aside where the file system sets it aside.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace brenfold {

// How the names of a run read to the patterns.
struct PatternNames {
  const CodePage& code_page;
  // brenfold-legacy: every name is text of the code page.
  bool names_in_code_page = false;
  // Folds letter case (UTF-8 in, UTF-8 out) as the file system compares names; none where
  // names that differ in case alone are different names.
  std::string (*fold_case)(std::string_view utf8) = nullptr;
};

class ExcludePatterns {
 public:
  explicit ExcludePatterns(PatternNames names) : names_(names) {}

  // One line as a .gitignore holds it (UTF-8); a blank line or a comment adds nothing.
  // False, with `error` telling what is wrong, for a pattern that cannot be matched: an
  // unclosed '[', a '\' at the end, one of nothing but '!' or '/', or text that is not
  // UTF-8.
  bool AddLine(std::string_view line, std::string* error);
  bool empty() const { return patterns_.empty(); }

  // A name (native bytes, as a listing gives it) as the patterns read it.
  std::string MatchedName(std::string_view name) const;
  // Whether the entry named `matched_name` (MatchedName's) in the folder `folder` is left
  // out: `folder` is the folder's path below the text folder as matched names, each
  // followed by '/', empty for the text folder itself.
  bool Excludes(std::string_view folder, std::string_view matched_name, bool is_folder) const;

 private:
  struct Pattern {
    std::u32string text;  // letter case folded where names' is
    bool negated = false;
    bool folders_only = false;
    bool anchored = false;  // matched against the whole path, not the name alone
  };

  PatternNames names_;
  std::vector<Pattern> patterns_;
  std::size_t anchored_patterns_ = 0;  // the whole path is made only for these
};

}  // namespace brenfold
