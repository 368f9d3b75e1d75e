#include "indexing/text_rules.h"

#include <gtest/gtest.h>

namespace brenfold {
namespace {

TEST(TextRules, TrailingSeparatorIsAddedOnceAndAnEmptyTextNamesTheRoot) {
  EXPECT_EQ(WithTrailingSeparator(""), "/");
  EXPECT_EQ(WithTrailingSeparator("/"), "/");
  EXPECT_EQ(WithTrailingSeparator("docs"), "docs/");
  EXPECT_EQ(WithTrailingSeparator("/home/u/docs/"), "/home/u/docs/");
  EXPECT_EQ(WithTrailingSeparator(" a "), " a /");  // texts are never trimmed
}

struct ExtensionCase {
  const char* path;
  const char* extension;
  bool wanted;
};

TEST(TextRules, ExtensionIsFromTheLastDotWithNoSeparatorAfterIt) {
  const ExtensionCase cases[] = {
      {"a.txt", ".txt", true},
      {"/x/A.TXT", ".TXT", true},
      {"b.Htm", ".Htm", true},
      {"c.html", ".html", true},
      {"d.MHT", ".MHT", true},
      {".txt", ".txt", true},
      {"a.", ".", false},
      {"a", "", false},
      {"dir.txt/a", "", false},
      {"a.txt.bak", ".bak", false},
      {"a.doc", ".doc", false},
      {"c:a.txt", ".txt", true},  // no drives: ':' is a letter
      {"a.tx", ".tx", false},
      {"a.txtt", ".txtt", false},
      {"full.ｔｘｔ", ".ｔｘｔ", false},       // full-width letters are not upper-cased
      {"a.t\xC4\xB1t", ".t\xC4\xB1t", false},  // dotless i does not become I
  };
  for (const ExtensionCase& c : cases) {
    EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
    EXPECT_EQ(HasWantedExtension(c.path), c.wanted) << c.path;
  }
}

TEST(TextRules, OnlyTxtGetsAPreviewAndOnlyMstextHtmIsExcluded) {
  EXPECT_TRUE(HasTextExtension("/a.Txt"));
  EXPECT_FALSE(HasTextExtension("/a.htm"));
  EXPECT_FALSE(HasTextExtension("/a.HTML"));
  EXPECT_FALSE(HasTextExtension("/a.mht"));
  EXPECT_TRUE(IsIndexFileName("mstext.htm"));
  EXPECT_TRUE(IsIndexFileName("MsText.Htm"));
  EXPECT_TRUE(IsIndexFileName("MSTEXT.HTM"));
  EXPECT_FALSE(IsIndexFileName("mstext.html"));
  EXPECT_FALSE(IsIndexFileName("xmstext.htm"));
}

TEST(TextRules, ShownNameIsThePartAfterTheLastSeparator) {
  EXPECT_EQ(ShownNameOf("/sub/a.txt"), "a.txt");
  EXPECT_EQ(ShownNameOf("/a:b.txt"), "a:b.txt");
  EXPECT_EQ(ShownNameOf("/old.txt"), "old.txt");
}

}  // namespace
}  // namespace brenfold
