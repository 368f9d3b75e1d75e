// How a name reads: as UTF-8 where it is UTF-8, else in the locale's code page where it is
// valid there, each name of a path by itself.
#include <gtest/gtest.h>

#include "platform/name_text.h"

namespace brenfold {
namespace {

TEST(NameText, AValidUtf8NameReadsAsUtf8AnyOtherInTheCodePageWhereItIsValidThere) {
  const struct {
    const char* charset;
    std::string path;
    std::string utf8;       // as text for people
    std::string code_page;  // in the code page, for lines people read
  } cases[] = {
      {"ISO-8859-1", "/caf\xE9.txt", "/caf\xC3\xA9.txt", "/caf\xE9.txt"},
      {"ISO-8859-1", "/caf\xC3\xA9.txt", "/caf\xC3\xA9.txt", "/caf\xE9.txt"},
      {"ISO-8859-1", "/\xE3\x81\x82.txt", "/\xE3\x81\x82.txt", "/?.txt"},
      {"EUC-JP", "/\xC6\xFC\xCB\xDC.txt", "/\xE6\x97\xA5\xE6\x9C\xAC.txt", "/\xC6\xFC\xCB\xDC.txt"},
      // Each name by itself: an EUC-JP folder above a UTF-8 name.
      {"EUC-JP", "/\xC6\xFC/\xE6\x9C\xAC.txt", "/\xE6\x97\xA5/\xE6\x9C\xAC.txt",
       "/\xC6\xFC/\xCB\xDC.txt"},
      // Valid in neither: U+FFFD, and '?' in the code page.
      {"EUC-JP", "/\xC6.txt", "/\xEF\xBF\xBD.txt", "/?.txt"},
      // A UTF-8 locale reads only UTF-8, and its lines keep the bytes, valid or not.
      {"UTF-8", "/caf\xE9.txt", "/caf\xEF\xBF\xBD.txt", "/caf\xE9.txt"},
  };
  for (const auto& c : cases) {
    const CodePage code_page(c.charset);
    EXPECT_EQ(NameToUtf8(code_page, c.path, '/'), c.utf8) << c.charset << " " << c.path;
    EXPECT_EQ(NameToCodePage(code_page, c.path, '/'), c.code_page) << c.charset << " " << c.path;
  }
}

}  // namespace
}  // namespace brenfold
