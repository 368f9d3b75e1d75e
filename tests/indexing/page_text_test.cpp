#include "indexing/page_text.h"

#include <gtest/gtest.h>

#include "support/page_text_cases.h"

namespace brenfold {
namespace {

using testing::ExpectPageTexts;
using testing::TextCase;

TEST(PageText, NamesAndAddressesInBrenfold) {
  const TextCase cases[] = {
      {"UTF-8", "/a b.txt", "/a b.txt", "/a b.txt"},
      {"UTF-8", "/<i>&\"'.txt", "/&lt;i&gt;&amp;&quot;'.txt", "/&lt;i&gt;&amp;&quot;'.txt"},
      {"UTF-8", "/100%#1?.txt", "/100%#1?.txt", "/100%25%231%3F.txt"},
      {"UTF-8", "/back\\slash.txt", "/back\\slash.txt", "/back%5Cslash.txt"},
      {"UTF-8", "/tab\there\n.txt", "/tab\there&#10;.txt", "/tab%09here%0A.txt"},
      // Links hold ASCII only, so that they lead to their files even when a server or a
      // viewer reads the page in another character set than it declares.
      {"UTF-8", "/\xE3\x81\x82.txt", "/\xE3\x81\x82.txt", "/%E3%81%82.txt"},
      {"UTF-8", "/M\xC3\xBCller Bericht.txt", "/M\xC3\xBCller Bericht.txt",
       "/M%C3%BCller Bericht.txt"},
      {"UTF-8",
       "/Stra\xC3\x9F"
       "e.txt",
       "/Stra\xC3\x9F"
       "e.txt",
       "/Stra%C3%9F"
       "e.txt"},
      // Not UTF-8: the link keeps the raw bytes so that it still leads to the file.
      {"UTF-8", "/\xFF\xFE.txt", "/\xEF\xBF\xBD\xEF\xBF\xBD.txt", "/%FF%FE.txt"},
      {"UTF-8", "/cr\r.txt", "/cr&#13;.txt", "/cr%0D.txt"},  // parsers read a raw CR as LF
      {"UTF-8", "/lf\n.txt", "/lf&#10;.txt", "/lf%0A.txt"},  // the page's lines stay whole
      // Shown text holds what the code page holds as its bytes, the rest as references.
      // Links carry every non-ASCII character as escapes of its UTF-8 bytes, as browsers
      // send them, whatever the page's character set.
      {"ISO-8859-1", "/caf\xC3\xA9.txt", "/caf\xE9.txt", "/caf%C3%A9.txt"},
      {"ISO-8859-1", "/\xE3\x81\x82.txt", "/&#12354;.txt", "/%E3%81%82.txt"},
      {"ISO-8859-1", "/c1\xC2\x85.txt", "/c1&#133;.txt", "/c1%C2%85.txt"},  // no byte for C1
      {"EUC-JP", "/\xE3\x81\x82\xED\x95\x9C.txt", "/\xA4\xA2&#54620;.txt",
       "/%E3%81%82%ED%95%9C.txt"},  // あ, then 한, which EUC-JP lacks
  };
  ExpectPageTexts(kBrenfold, cases);
}

// A name that is not UTF-8 but is valid in the locale's character set was made in that
// locale: it shows as its characters there, as ls shows it, while the link keeps its bytes.
// (EUC-JP, which Windows has no ANSI code page for, in page_text_posix_test.cpp.)
TEST(PageText, NamesInTheLocalesOwnCharacterSetReadInIt) {
  const TextCase cases[] = {
      {"ISO-8859-1", "/caf\xE9.txt", "/caf\xE9.txt", "/caf%E9.txt"},
      {"ISO-8859-1", "/\xFF.txt", "/\xFF.txt", "/%FF.txt"},
      // What the code page holds as references, as for any name: C1 controls, line breaks.
      {"ISO-8859-1", "/c1\x85\xE9\n.txt", "/c1&#133;\xE9&#10;.txt", "/c1%85%E9%0A.txt"},
      // Valid UTF-8 reads as UTF-8 however it reads in the code page (Ã© is é).
      {"ISO-8859-1", "/caf\xC3\xA9.txt", "/caf\xE9.txt", "/caf%C3%A9.txt"},
      // A UTF-8 locale reads UTF-8 alone.
      {"UTF-8", "/caf\xE9.txt", "/caf\xEF\xBF\xBD.txt", "/caf%E9.txt"},
  };
  ExpectPageTexts(kBrenfold, cases);
}

TEST(PageText, LegacyTakesBytesAsTheyAreButStillEscapes) {
  const TextCase cases[] = {
      {"UTF-8", "/\xE3\x81\x82<&>.txt", "/\xE3\x81\x82&lt;&amp;&gt;.txt",
       "/%E3%81%82&lt;&amp;&gt;.txt"},
      {"UTF-8", "/\xFF%.txt", "/\xFF%.txt", "/%FF%25.txt"},
      // The link holds every non-ASCII byte as an escape of itself: browsers would send
      // the characters as UTF-8, which the legacy build's names need not be.
      {"EUC-JP", "/\xA4\xA2\xA4\n.txt", "/\xA4\xA2\xA4&#10;.txt", "/%A4%A2%A4%0A.txt"},
      {"Shift_JIS", "/\x95\x5C.txt", "/\x95\x5C.txt", "/%95%5C.txt"},  // 5C: a second byte
  };
  ExpectPageTexts(kBrenfoldLegacy, cases);
}

TEST(CodePage, ConvertsBothWaysAndMarksWhatItCannotHold) {
  const CodePage latin1("ISO-8859-1");
  EXPECT_FALSE(latin1.is_utf8());
  EXPECT_EQ(CodePageToUtf8(latin1, "caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(Utf8ToCodePage(latin1, "caf\xC3\xA9 \xE3\x81\x82"), "caf\xE9 ?");
  const CodePage utf8("utf8");
  EXPECT_TRUE(utf8.is_utf8());
  EXPECT_EQ(CodePageToUtf8(utf8, "a\xFF"), "a\xEF\xBF\xBD");
  EXPECT_TRUE(CodePage("no such charset").is_utf8());
}

}  // namespace
}  // namespace brenfold
