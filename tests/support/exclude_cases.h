// The exclude patterns' rules as cases on one small tree: which of its .txt files a run
// keeps. The same table is checked against the scan and against git's own reading of a
// .gitignore (where git is installed), so that the rules are the ones users know.
#pragma once

#include <string>
#include <vector>

namespace brenfold::testing {

// Below the text folder. old.txt is a folder; names such as "#hash.txt" need escapes.
inline const std::vector<std::string> kExcludeTree = {
    "a.txt",       "b.txt",           "7.txt",          "A.TXT",          "old.txt/n.txt",
    "doc/a.txt",   "doc/b.txt",       "doc/deep/a.txt", "doc/deep/c.txt", "src/doc/a.txt",
    "build/x.txt", "build/sub/y.txt", "keep/#hash.txt", "keep/!bang.txt", "keep/[x].txt",
};

struct ExcludeCase {
  std::vector<std::string> patterns;  // as lines of a .gitignore
  std::vector<std::string> kept;      // of kExcludeTree, sorted as std::sort sorts them
};

inline const std::vector<ExcludeCase> kExcludeCases = {
    // A pattern without '/' matches a name at any depth, a folder's too (old.txt).
    {{"*.txt", "!a.txt"}, {"A.TXT", "a.txt", "doc/a.txt", "doc/deep/a.txt", "src/doc/a.txt"}},
    {{"doc"},
     {"7.txt", "A.TXT", "a.txt", "b.txt", "build/sub/y.txt", "build/x.txt", "keep/!bang.txt",
      "keep/#hash.txt", "keep/[x].txt", "old.txt/n.txt"}},
    // A leading '/' anchors at the text folder.
    {{"/doc"},
     {"7.txt", "A.TXT", "a.txt", "b.txt", "build/sub/y.txt", "build/x.txt", "keep/!bang.txt",
      "keep/#hash.txt", "keep/[x].txt", "old.txt/n.txt", "src/doc/a.txt"}},
    // So does a '/' inside; '*' stays within a name.
    {{"doc/*.txt"},
     {"7.txt", "A.TXT", "a.txt", "b.txt", "build/sub/y.txt", "build/x.txt", "doc/deep/a.txt",
      "doc/deep/c.txt", "keep/!bang.txt", "keep/#hash.txt", "keep/[x].txt", "old.txt/n.txt",
      "src/doc/a.txt"}},
    // A trailing '/' matches folders alone.
    {{"*.txt/"},
     {"7.txt", "A.TXT", "a.txt", "b.txt", "build/sub/y.txt", "build/x.txt", "doc/a.txt",
      "doc/b.txt", "doc/deep/a.txt", "doc/deep/c.txt", "keep/!bang.txt", "keep/#hash.txt",
      "keep/[x].txt", "src/doc/a.txt"}},
    {{"doc/deep/", "build/sub/", "keep/", "old.txt/", "src/", "doc/b.txt"},
     {"7.txt", "A.TXT", "a.txt", "b.txt", "build/x.txt", "doc/a.txt"}},
    // "**": any number of folders, none included; at the end, all below.
    {{"doc/**/a.txt", "**/sub", "keep/**", "old.txt", "src"},
     {"7.txt", "A.TXT", "a.txt", "b.txt", "build/x.txt", "doc/b.txt", "doc/deep/c.txt"}},
    {{"**/deep", "**/doc/a.txt", "/*/*/", "keep", "old.txt"},
     {"7.txt", "A.TXT", "a.txt", "b.txt", "build/x.txt", "doc/b.txt"}},
    // Last match wins; nothing below an excluded folder comes back in.
    {{"*", "!*/", "!a.txt", "!build/x.txt", "build/"},
     {"a.txt", "doc/a.txt", "doc/deep/a.txt", "src/doc/a.txt"}},
    {{"*", "!*.txt", "!doc/", "old.txt", "deep"},
     {"7.txt", "a.txt", "b.txt", "doc/a.txt", "doc/b.txt"}},
    // Bracket expressions, '?', and letter case that counts where names' does.
    {{"[ab].txt", "?.TXT", "[[:digit:]].txt", "/*/*", "!doc/[!a]*", "old.txt"},
     {"doc/b.txt", "doc/deep/c.txt"}},
    {{"d?c/", "[a-z].txt", "*.TXT", "old*", "keep/?*", "build/[s]ub"}, {"7.txt"}},
    // Escapes: '\' takes the next character as it is; trailing spaces go unless escaped.
    {{"\\#hash.txt", "\\!bang.txt", "\\[x\\].txt  ", "doc", "build", "src", "old.txt", "?.*"}, {}},
    {{"keep/\\#*", "keep/[!#]*", "a.txt\\ ", "b.txt ", "*/*/", "old.txt"},
     {"7.txt", "A.TXT", "a.txt", "build/x.txt", "doc/a.txt"}},
};

}  // namespace brenfold::testing
