// The character set of previews' text on Windows: what MLang's detector is sure of, the ANSI
// code page where it is not. Run under code page 1252 and 932.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "indexing/preview.h"
#include "platform/mlang_win32.h"
#include "platform/system_locale.h"
#include "support/core.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"

namespace brenfold {
namespace {

using platform::CodePageGuess;
using platform::MlangAnswer;
using testing::Core;
using testing::Is932;
using testing::TempDir;

std::string AnsiCharset() {
  return platform::ReadSystemLocale().code_page;
}

TEST(Win32Mlang, ACodePageIsTakenWhereMlangIsSureOfItAndCanBeRead) {
  const std::string ansi = AnsiCharset();
  const struct {
    const char* name;
    HRESULT result;
    std::vector<CodePageGuess> guesses;
    std::string charset;  // named for the answer
  } cases[] = {
      {"one guess", S_OK, {{932, 100, 100}}, "Shift_JIS"},
      {"the most confident of two", S_OK, {{1252, 30, 20}, {932, 70, 80}}, "Shift_JIS"},
      {"two languages of one code page",
       S_OK,
       {{1252, 40, 70}, {1252, 30, 60}, {932, 30, 20}},
       "windows-1252"},
      {"EUC-JP by MLang's number", S_OK, {{51932, 100, 100}}, "EUC-JP"},
      // Not sure: the ANSI code page.
      {"no detector (Wine's)", E_NOTIMPL, {}, ansi},
      {"MLang cannot tell", S_FALSE, {{932, 100, 100}}, ansi},
      {"no guess", S_OK, {}, ansi},
      {"as confident of another code page", S_OK, {{1252, 50, 50}, {932, 50, 50}}, ansi},
      {"half of the text", S_OK, {{932, 50, 90}, {1252, 50, 10}}, ansi},
      // Sure, but of what says nothing or cannot be read.
      {"ASCII", S_OK, {{20127, 100, 100}}, ansi},
      {"Japanese auto-select", S_OK, {{50932, 100, 100}}, ansi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::CharsetOf(MlangAnswer{c.result, c.guesses}), c.charset);
  }
}

// What Windows reads alike everywhere; Linux reads these two by uchardet, so the two systems
// may read such text differently where MLang is not sure.
TEST(Win32Previews, TextOfAnotherCodePageReadsInWhatMlangIsSureOfOrInTheAnsiCodePage) {
  const struct {
    const char* name;
    UINT code_page;
    std::string text;
    std::string utf8;
  } samples[] = {
      {"Shift_JIS", 932,
       // 日本語のテキストです。文字コードを調べます。
       "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42"
       "\x95\xB6\x8E\x9A\x83\x52\x81\x5B\x83\x68\x82\xF0\x92\xB2\x82\xD7\x82\xDC\x82\xB7\x81\x42",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
       "\xE3\x83\x88\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82\xE6\x96\x87\xE5\xAD\x97\xE3\x82\xB3"
       "\xE3\x83\xBC\xE3\x83\x89\xE3\x82\x92\xE8\xAA\xBF\xE3\x81\xB9\xE3\x81\xBE\xE3\x81\x99"
       "\xE3\x80\x82"},
      {"windows-1252", 1252,
       "Gr\xFC\xDF"
       "e aus M\xFCnchen: das M\xE4"
       "dchen a\xDF sch\xF6n, der B\xE4r lief \xFC"
       "ber die Stra\xDF"
       "e.",
       "Gr\xC3\xBC\xC3\x9F"
       "e aus M\xC3\xBCnchen: das M\xC3\xA4"
       "dchen a\xC3\x9F sch\xC3\xB6n, der B\xC3\xA4r lief \xC3\xBC"
       "ber die Stra\xC3\x9F"
       "e."},
  };
  TempDir dir;
  auto file_system = platform::MakeNativeFileSystem();
  const Core utf8_page(kBrenfold, *file_system, "UTF-8");
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.name);
    const MlangAnswer answer = platform::AskMlang(sample.text);
    const UINT sure = platform::SureCodePage(answer);
    std::printf("note: MLang answers 0x%08lx with %zu guesses for the %s text, sure of %u\n",
                static_cast<unsigned long>(answer.result), answer.guesses.size(), sample.name,
                sure);
    for (const CodePageGuess& guess : answer.guesses) {
      std::printf("note:   code page %u, %d%% of the text, confidence %d\n", guess.code_page,
                  guess.text_percent, guess.confidence);
    }
    const std::string preview = GetPreviewText(utf8_page, dir.Write("a.txt", sample.text + "\r\n"));
    if (sure == 0) {
      std::printf("note: MLang is not sure of the %s text%s: it reads in the ANSI code page\n",
                  sample.name,
                  answer.result == E_NOTIMPL ? " (it has no detector, as in Wine)" : "");
      EXPECT_EQ(platform::DetectCharset(sample.text), AnsiCharset());
    }
    if (sure == sample.code_page || (sure == 0 && ::GetACP() == sample.code_page)) {
      EXPECT_EQ(preview, sample.utf8 + "<br>");
    } else if (sure != 0) {
      std::printf("note: MLang takes the %s text for code page %u\n", sample.name, sure);
    }
  }
}

// Text of the ANSI code page that is neither marked nor UTF-8 is read in it, whatever the
// page's code page, and marked and UTF-8 text as such.
TEST(Win32Previews, MarkedAndUtf8TextAsSuchOtherTextInTheAnsiCodePage) {
  TempDir dir;
  auto file_system = platform::MakeNativeFileSystem();
  const std::string ansi = Is932() ? "\x93\xFA\x96\x7B\x83\x5C\r\n"  // 日本ソ
                                   : "Gr\xFC\xDF"
                                     "e\r\n";  // Grüße
  const std::string shown = Is932() ? "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x82\xBD<br>"
                                    : "Gr\xC3\xBC\xC3\x9F"
                                      "e<br>";
  const std::string utf16 = std::string(
      "\xFF\xFE"
      "a\0\xE9\0\r\0\n\0b\0",
      12);
  const Core utf8(kBrenfold, *file_system, "UTF-8");
  EXPECT_EQ(GetPreviewText(utf8, dir.Write("ansi.txt", ansi)), shown);
  EXPECT_EQ(GetPreviewText(utf8, dir.Write("utf16.txt", utf16)), "a\xC3\xA9<br>b<br>");
  EXPECT_EQ(GetPreviewText(utf8, dir.Write("bom.txt", "\xEF\xBB\xBF\xC3\xA9\r\n")), "\xC3\xA9<br>");
  // In the ANSI code page's own page, its text goes in as it is.
  const CoreSetUp own(kBrenfold, *file_system);
  EXPECT_EQ(GetPreviewText(own, dir / "ansi.txt"), ansi.substr(0, ansi.size() - 2) + "<br>");
  EXPECT_EQ(GetPreviewText(own, dir / "utf16.txt"),
            Is932() ? "a&#233;<br>b<br>" : "a\xE9<br>b<br>");
  // brenfold-legacy keeps the bytes.
  const CoreSetUp legacy(kBrenfoldLegacy, *file_system);
  EXPECT_EQ(GetPreviewText(legacy, dir / "bom.txt"), "\xEF\xBB\xBF\xC3\xA9<br>");
}

}  // namespace
}  // namespace brenfold
