#include "indexing/preview.h"

#include <gtest/gtest.h>

#include <string>

#include "indexing/page_text.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::TempDir;

struct PreviewRow {
  const char* name;
  std::string content;
  std::string brenfold;  // the preview of each build
  std::string legacy;
};

const std::string kFive = "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\n";

const PreviewRow kRows[] = {
    {"crlf", kFive, "L1<br>L2<br>L3<br>L4<br>", "L1<br>L2<br>L3<br>L4<br>"},
    {"lf", "L1\nL2\nL3\nL4\nL5\n", "L1<br>L2<br>L3<br>L4<br>", "L1\nL2\nL3\nL4\nL5\n<br>"},
    {"cr", "L1\rL2\rL3\rL4\rL5\r", "L1L2L3L4L5<br>", "L1<br>L2<br>L3<br>L4<br>"},
    {"empty", "", "", ""},
    {"first line empty", "\r\nL2\r\n", "", ""},
    {"blank third line", "L1\r\nL2\r\n\r\nL4\r\n", "L1<br>L2<br>", "L1<br>L2<br>"},
    {"first line empty, lf", "\nL2\nL3\n", "<br>L2<br>L3<br>", "\nL2\nL3\n<br>"},
    {"no final break", "L1\r\nL2", "L1<br>L2<br>", "L1<br>L2<br>"},
    {"ctrl-z",
     "ab\x1A"
     "cd\r\nL2\r\n",
     "ab<br>", "ab<br>"},
    {"lone cr", "ab\rcd\r\nL2\r\n", "abcd<br>L2<br>", "ab<br>cd<br>L2<br>"},
    {"long line", std::string(300, 'x') + "\r\nL2\r\n", std::string(300, 'x') + "<br>L2<br>",
     std::string(300, 'x') + "<br>L2<br>"},
    // brenfold reads the mark as UTF-8's and does not show it; brenfold-legacy shows its bytes.
    {"byte-order mark", "\xEF\xBB\xBFL1\r\n", "L1<br>", "\xEF\xBB\xBFL1<br>"},
    {"byte-order mark, first line empty", "\xEF\xBB\xBF\r\nL2\r\n", "", "\xEF\xBB\xBF<br>L2<br>"},
    // What the text itself holds is never markup.
    {"markup", "<script>x=1</script> & \"q\"\r\n",
     "&lt;script&gt;x=1&lt;/script&gt; &amp; &quot;q&quot;<br>",
     "&lt;script&gt;x=1&lt;/script&gt; &amp; &quot;q&quot;<br>"},
    {"tabs and nul", std::string("\t a\0b \r\n", 8), std::string("\t a\0b <br>", 10),
     std::string("\t a\0b <br>", 10)},
};

TEST(GetPreviewText, EveryRowInBothBuilds) {
  TempDir dir;
  auto file_system = platform::MakeNativeFileSystem();
  const Core brenfold(kBrenfold, *file_system);
  const Core legacy(kBrenfoldLegacy, *file_system);
  for (const PreviewRow& row : kRows) {
    const std::string path = dir.Write(std::string(row.name) + ".txt", row.content);
    EXPECT_EQ(GetPreviewText(brenfold, path), row.brenfold) << row.name;
    EXPECT_EQ(GetPreviewText(legacy, path), row.legacy) << row.name;
  }
}

// A detector that names no character set: the page's code page decides.
std::string NoAnswer(std::string_view) {
  return {};
}

TEST(GetPreviewText, TextOfTheCodePageReachesThePageByteForByte) {
  TempDir dir;
  auto file_system = platform::MakeNativeFileSystem();
  // "日本語" in EUC-JP, then a byte that starts no character of it.
  const std::string path = dir.Write("euc.txt", "\xC6\xFC\xCB\xDC\xB8\xEC\r\n\xFF!\r\n");
  Core euc(kBrenfold, *file_system, "EUC-JP");
  euc.set_charset_detector(NoAnswer);
  EXPECT_EQ(GetPreviewText(euc, path), "\xC6\xFC\xCB\xDC\xB8\xEC<br>&#65533;!<br>");
  // In a UTF-8 page each byte that starts no character becomes U+FFFD.
  const std::string nihon = dir.Write("nihon.txt", "\xC6\xFC\xCB\xDC\r\nok\r\n");
  Core utf8(kBrenfold, *file_system, "UTF-8");
  utf8.set_charset_detector(NoAnswer);
  EXPECT_EQ(GetPreviewText(utf8, nihon),
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD<br>ok<br>");
  // The legacy build takes the bytes as they are.
  const Core legacy(kBrenfoldLegacy, *file_system, "UTF-8");
  EXPECT_EQ(GetPreviewText(legacy, path), "\xC6\xFC\xCB\xDC\xB8\xEC<br>\xFF!<br>");
}

TEST(GetPreviewText, AReadErrorGivesTheEmptyPreviewNotThePartRead) {
  FakeFileSystem file_system;
  file_system.AddFile("/a.txt", "L1\r\n" + std::string(100000, 'x'));
  file_system.fail_reads_after = 4;  // the first block arrives, the next read fails
  const Core core(kBrenfold, file_system);
  EXPECT_EQ(GetPreviewText(core, "/a.txt"), "");
}

// A line goes into the page a block at a time; what arrives is what the whole line gives,
// wherever the blocks split its characters. Here the page's code page reads the text.
TEST(GetPreviewText, ALongLineSplitAnywhereReadsAsTheWholeLine) {
  struct Row {
    const char* name;
    const char* charset;
    std::string piece;  // repeated to make a line of several blocks
  };
  const Row rows[] = {
      {"UTF-8", "UTF-8", "a\xE3\x81\x82\xF0\x9F\x98\x80\xC3\xA9&"},
      {"UTF-8 with bytes that make no character", "UTF-8",
       "\xE3\x81"
       "b\xFF\xF0\x9F\x98"},
      {"EUC-JP", "EUC-JP",
       "\xC6\xFC\xCB\xDC"
       "x\x8F\xB0\xA1"},
      // Second bytes that are ASCII: ソ and 表 end in a backslash.
      {"Shift_JIS", "Shift_JIS",
       "\x83\x5C\x95\x5C"
       "a"},
      {"ISO-8859-1", "ISO-8859-1", "caf\xE9 "},
      // A CR never shows, even inside a character.
      {"a CR inside a character", "UTF-8", "\xE3\r\x81\x82z"},
  };
  for (const Row& row : rows) {
    FakeFileSystem file_system;
    Core core(kBrenfold, file_system, row.charset);
    core.set_charset_detector(NoAnswer);
    const Core legacy(kBrenfoldLegacy, file_system, row.charset);
    // Each shift puts the first block's end at another byte of the piece.
    for (std::size_t shift = 0; shift < row.piece.size(); ++shift) {
      std::string line(shift, 'x');
      while (line.size() < 50000) line += row.piece;
      const std::string path = "/" + std::to_string(shift) + ".txt";
      file_system.AddFile(path, line + "\r\nL2\r\n");
      std::string without_cr;
      for (char c : line) {
        if (c != '\r') without_cr += c;
      }
      std::string expected;
      PageText(kBrenfold, core.context().code_page).AppendFileText(expected, without_cr);
      EXPECT_EQ(GetPreviewText(core, path), expected + "<br>L2<br>") << row.name << shift;
      if (line.find('\r') != std::string::npos) continue;  // a line end in the legacy build
      std::string bytes;
      PageText(kBrenfoldLegacy, legacy.context().code_page).AppendFileText(bytes, line);
      EXPECT_EQ(GetPreviewText(legacy, path), bytes + "<br>L2<br>") << row.name << shift;
    }
  }
}

TEST(GetPreviewText, ReadsNoFurtherThanItsLines) {
  FakeFileSystem file_system;
  std::string big = kFive;
  big.resize(64 * 1024 * 1024, 'x');
  file_system.AddFile("/big.txt", std::move(big));
  const Core core(kBrenfold, file_system);
  EXPECT_EQ(GetPreviewText(core, "/big.txt"), "L1<br>L2<br>L3<br>L4<br>");
  EXPECT_LE(file_system.bytes_read, 64 * 1024);
}

}  // namespace
}  // namespace brenfold
