// Code pages as glibc locales have them: their names (Windows names its code pages by
// number, platform tests), EUC-JP, and what ICU's tables make of them.
#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "support/page_text_cases.h"

namespace brenfold {
namespace {

using testing::ExpectPageTexts;
using testing::TextCase;

TEST(CodePage, IsNamedAsBrowsersKnowIt) {
  const struct {
    const char* charset;  // as the locale names it
    const char* iana_name;
  } cases[] = {
      {"UTF-8", "UTF-8"},
      {"utf8", "UTF-8"},
      {"EUC-JP", "EUC-JP"},  // not IANA's Extended_UNIX_Code_Packed_Format_for_Japanese
      {"eucJP", "EUC-JP"},
      {"ISO-8859-1", "ISO-8859-1"},  // not ISO_8859-1:1987
      {"iso88591", "ISO-8859-1"},
      {"ISO-8859-15", "ISO-8859-15"},
      {"SHIFT_JIS", "Shift_JIS"},
      {"SJIS", "Shift_JIS"},
      {"EUC-KR", "EUC-KR"},
      {"GB18030", "GB18030"},
      {"GBK", "GBK"},  // an IANA name with no MIME one
      {"BIG5", "Big5"},
      {"KOI8-R", "KOI8-R"},
      {"CP1251", "windows-1251"},
      {"TIS-620", "TIS-620"},  // known by the locale's alias only
      {"ANSI_X3.4-1968", "US-ASCII"},
      {"EUC-TW", "EUC-TW"},          // IANA lacks it: the locale's own name
      {"no such charset", "UTF-8"},  // which the page then is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePage(c.charset).iana_name(), c.iana_name) << c.charset;
  }
}

// Names in EUC-JP bytes in an EUC-JP page; the same for Latin-1 in page_text_test.cpp.
TEST(PageText, NamesInEucJpReadInAnEucJpPage) {
  const TextCase cases[] = {
      {"EUC-JP", "/\xC6\xFC\xCB\xDC.txt", "/\xC6\xFC\xCB\xDC.txt", "/%C6%FC%CB%DC.txt"},
      // Each name by itself: a UTF-8 folder (日本) above an EUC-JP name (日本).
      {"EUC-JP", "/\xE6\x97\xA5\xE6\x9C\xAC/\xC6\xFC\xCB\xDC.txt",
       "/\xC6\xFC\xCB\xDC/\xC6\xFC\xCB\xDC.txt", "/%E6%97%A5%E6%9C%AC/%C6%FC%CB%DC.txt"},
      // Valid in neither: U+FFFD, as before.
      {"EUC-JP", "/\xC6\xFC\xCB.txt", "/&#65533;&#65533;&#65533;.txt", "/%C6%FC%CB.txt"},
      {"EUC-JP", "/\xFF.txt", "/&#65533;.txt", "/%FF.txt"},
  };
  ExpectPageTexts(kBrenfold, cases);
}

// Characters that a code page's table maps to no bytes at all are characters it cannot
// hold: references, so that a name that holds one stays apart from the name without it.
TEST(PageText, InvisibleCharactersBecomeReferencesInPagesThatCannotHoldThem) {
  const struct {
    const char* utf8;
    const char* reference;
  } invisible[] = {
      {"\xE2\x80\x8B", "&#8203;"},   // zero width space
      {"\xE2\x80\x8F", "&#8207;"},   // right-to-left mark
      {"\xE2\x80\xAE", "&#8238;"},   // right-to-left override
      {"\xE2\x81\xA6", "&#8294;"},   // left-to-right isolate
      {"\xE2\x81\xA9", "&#8297;"},   // pop directional isolate
      {"\xEF\xBB\xBF", "&#65279;"},  // zero width no-break space
      {"\xE2\x98\x83", "&#9731;"},   // a snowman, which no table drops
  };
  for (const char* charset : {"ISO-8859-1", "EUC-JP", "Big5", "Shift_JIS"}) {
    const CodePage code_page(charset);
    const PageText text(kBrenfold, code_page, platform::kPosixPathRules);
    for (const auto& c : invisible) {
      std::string name;
      text.AppendName(name, std::string("/a") + c.utf8 + "b.txt");
      EXPECT_EQ(name, std::string("/a") + c.reference + "b.txt") << charset << " " << c.reference;
      EXPECT_EQ(Utf8ToCodePage(code_page, std::string("a") + c.utf8 + "b"), "a?b")
          << charset << " " << c.reference;
    }
  }
}

}  // namespace
}  // namespace brenfold
