/*
 * Checks the rules that take paths and names apart as text: adding a trailing separator, finding
 * the extension, choosing wanted and preview files, and cutting out the shown name. Most cases
 * pass the path rules in, so POSIX and Windows behaviour are both tested on any platform. The last
 * test adds a code page's lead bytes to the Windows rules, where a backslash byte may be half of a
 * character.
 */
#include "indexing/text_rules.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace brenfold {
namespace {

using platform::kPosixPathRules;
using platform::kWindowsPathRules;

TEST(TextRules, TrailingSeparatorIsAddedOnceAndAnEmptyTextNamesTheRoot) {
  // A text that already ends in the rules' own separator comes back unchanged. Under the Windows
  // rules only the backslash counts, so "docs/" still gets one.
  const struct {
    const PathRules& rules;
    const char* text;
    const char* expected;
  } cases[] = {
      {kPosixPathRules, "", "/"},
      {kPosixPathRules, "/", "/"},
      {kPosixPathRules, "docs", "docs/"},
      {kPosixPathRules, "/home/u/docs/", "/home/u/docs/"},
      {kPosixPathRules, " a ", " a /"},  // texts are never trimmed
      {kPosixPathRules, "a\\", "a\\/"},
      {kWindowsPathRules, "", "\\"},  // the root of the current drive
      {kWindowsPathRules, "C:\\", "C:\\"},
      {kWindowsPathRules, "C:", "C:\\"},
      {kWindowsPathRules, "C:\\docs", "C:\\docs\\"},
      {kWindowsPathRules, "docs/", "docs/\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithTrailingSeparator(c.rules, c.text), c.expected) << c.text;
  }
}

struct ExtensionCase {
  const PathRules& rules;
  const char* path;
  const char* extension;
  bool wanted;
};

TEST(TextRules, ExtensionIsFromTheLastDotWithNothingThatEndsANameAfterIt) {
  // Each path is checked twice: for the extension cut from it and for whether that extension is
  // wanted. A lone dot at the end is an extension of its own, ".", unlike the empty result for no
  // dot or for a dot in an earlier part of the path. Letter case is ignored for ASCII letters
  // only, and the whole extension has to match, so neither ".tx" nor ".txtt" will do.
  const ExtensionCase cases[] = {
      {kPosixPathRules, "a.txt", ".txt", true},
      {kPosixPathRules, "/x/A.TXT", ".TXT", true},
      {kPosixPathRules, "b.Htm", ".Htm", true},
      {kPosixPathRules, "c.html", ".html", true},
      {kPosixPathRules, "d.MHT", ".MHT", true},
      {kPosixPathRules, ".txt", ".txt", true},
      {kPosixPathRules, "a.", ".", false},
      {kPosixPathRules, "a", "", false},
      {kPosixPathRules, "dir.txt/a", "", false},
      {kPosixPathRules, "a.txt.bak", ".bak", false},
      {kPosixPathRules, "a.doc", ".doc", false},
      {kPosixPathRules, "c:a.txt", ".txt", true},  // no drives: ':' is a letter
      {kPosixPathRules, "a.tx", ".tx", false},
      {kPosixPathRules, "a.txtt", ".txtt", false},
      {kPosixPathRules, "full.ｔｘｔ", ".ｔｘｔ", false},       // full-width letters stay
      {kPosixPathRules, "a.t\xC4\xB1t", ".t\xC4\xB1t", false},  // dotless i does not become I
      {kPosixPathRules, "dir.txt\\a", ".txt\\a", false},        // '\' is a letter
      {kWindowsPathRules, "C:\\x\\A.TXT", ".TXT", true},
      {kWindowsPathRules, "dir.txt\\a", "", false},
      {kWindowsPathRules, "dir.txt/a", ".txt/a", false},  // '/' is no separator of the core's
      {kWindowsPathRules, "a.txt:b", "", false},          // a drive's colon ends a name
  };
  for (const ExtensionCase& c : cases) {
    EXPECT_EQ(ExtensionOf(c.rules, c.path), c.extension) << c.path;
    EXPECT_EQ(HasWantedExtension(c.rules, c.path), c.wanted) << c.path;
  }
}

TEST(TextRules, OnlyTxtGetsAPreviewAndOnlyMstextHtmIsExcluded) {
  // The .htm, .html and .mht files that the test above finds wanted are still no text files here.
  EXPECT_TRUE(HasTextExtension(kPosixPathRules, "/a.Txt"));
  EXPECT_FALSE(HasTextExtension(kPosixPathRules, "/a.htm"));
  EXPECT_FALSE(HasTextExtension(kPosixPathRules, "/a.HTML"));
  EXPECT_FALSE(HasTextExtension(kPosixPathRules, "/a.mht"));
  // The function takes a bare name without path rules and compares all of it, so a longer name
  // that merely ends in mstext.htm does not match.
  EXPECT_TRUE(IsIndexFileName("mstext.htm"));
  EXPECT_TRUE(IsIndexFileName("MsText.Htm"));
  EXPECT_TRUE(IsIndexFileName("MSTEXT.HTM"));
  EXPECT_FALSE(IsIndexFileName("mstext.html"));
  EXPECT_FALSE(IsIndexFileName("xmstext.htm"));
}

TEST(TextRules, ShownNameIsThePartAfterTheLastSeparatorOrDriveColon) {
  EXPECT_EQ(ShownNameOf(kPosixPathRules, "/sub/a.txt"), "a.txt");
  // A colon is an ordinary letter under the POSIX rules, while the Windows rules cut the name
  // after it.
  EXPECT_EQ(ShownNameOf(kPosixPathRules, "/a:b.txt"), "a:b.txt");
  EXPECT_EQ(ShownNameOf(kPosixPathRules, "/old.txt"), "old.txt");
  EXPECT_EQ(ShownNameOf(kWindowsPathRules, "\\sub\\a.txt"), "a.txt");
  EXPECT_EQ(ShownNameOf(kWindowsPathRules, "\\a:b.txt"), "b.txt");
}

// In code page 932 "表" is 0x95 0x5C and "ソ" 0x83 0x5C: their second byte is '\'.
TEST(TextRules, DoubleByteCharactersAreSearchedCharacterByCharacter) {
  // With the lead bytes known, 0x95 takes the byte after it into its character, so that 0x5C is
  // not seen as a separator. The plain Windows rules run on the same bytes below to show the
  // difference.
  const PathRules rules = platform::WithLeadBytes(kWindowsPathRules, CodePage("windows-31j"));
  ASSERT_TRUE(rules.has_lead_bytes);
  EXPECT_EQ(ShownNameOf(rules, "\\d\\\x95\x5C.txt"), "\x95\x5C.txt");
  EXPECT_EQ(ShownNameOf(kWindowsPathRules, "\\d\\\x95\x5C.txt"), ".txt");  // bytes alone
  // Both texts end in the byte 0x5C, so looking at the last byte alone cannot tell them apart.
  // Here it is the second half of a character and a separator is added; in the next line it stands
  // by itself and nothing is added.
  EXPECT_EQ(WithTrailingSeparator(rules, "C:\\\x95\x5C"), "C:\\\x95\x5C\\");
  EXPECT_EQ(WithTrailingSeparator(rules, "C:\\\x95\x5C\\"), "C:\\\x95\x5C\\");
  EXPECT_TRUE(HasTextExtension(rules, "\\\x83\x5C.txt"));
  EXPECT_EQ(ExtensionOf(rules, "\\a.\x83\x5C"), ".\x83\x5C");
  // Read as single bytes, the 0x5C after the dot is a separator that ends the name, which leaves
  // no extension.
  EXPECT_EQ(ExtensionOf(kWindowsPathRules, "\\a.\x83\x5C"), "");
  // A lead byte at the very end stands alone.
  EXPECT_EQ(WithTrailingSeparator(rules, "a\x95"), "a\x95\\");
  // UTF-8 has no lead bytes in this sense.
  EXPECT_FALSE(platform::WithLeadBytes(kWindowsPathRules, CodePage("UTF-8")).has_lead_bytes);
}

}  // namespace
}  // namespace brenfold
