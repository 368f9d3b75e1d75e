// The system locale and its ANSI code page, which the page is written in. Run under code
// page 1252 and 932.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/code_page.h"
#include "platform/system_locale.h"
#include "support/win32_files.h"

namespace brenfold {
namespace {

using testing::Is932;

TEST(Win32Locale, TheAnsiCodePageIsThePagesCodePage) {
  const platform::SystemLocale locale = platform::ReadSystemLocale();
  const CodePage code_page = CodePage::FromLocale();
  std::string out;
  if (Is932()) {
    EXPECT_EQ(locale.code_page, "Shift_JIS");
    EXPECT_EQ(code_page.iana_name(), "Shift_JIS");
    EXPECT_EQ(locale.collation_locale, "ja-JP");
    ASSERT_TRUE(code_page.Append(out, U'表'));
    EXPECT_EQ(out, "\x95\x5C");
    EXPECT_TRUE(code_page.IsLeadByte(0x95));
    EXPECT_FALSE(code_page.IsLeadByte(0xA1));  // half-width katakana: one byte
    EXPECT_EQ(code_page.Next("\x95\x5C", 0).code_point, 0x8868);
    EXPECT_EQ(code_page.Next("\x95\x5C", 0).length, 2u);
  } else {
    EXPECT_EQ(locale.code_page, "windows-1252");
    EXPECT_EQ(code_page.iana_name(), "windows-1252");
    ASSERT_TRUE(code_page.Append(out, U'é'));
    EXPECT_EQ(out, "\xE9");
    EXPECT_FALSE(code_page.IsLeadByte(0x95));
  }
  // No best fit: Ā would become A, 한 nothing; both are reported instead.
  out.clear();
  EXPECT_FALSE(code_page.Append(out, U'Ā'));
  EXPECT_FALSE(code_page.Append(out, U'한'));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace brenfold
