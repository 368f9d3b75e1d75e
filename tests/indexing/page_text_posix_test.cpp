// The names glibc locales give their character sets; Windows names its code pages by
// number (platform tests).
#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace brenfold {
namespace {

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

}  // namespace
}  // namespace brenfold
