// How brenfold reads a preview's text: the mark, UTF-8 and the detector choose the character
// set, and the text reaches the page in the page's code page, a block at a time.
#include "indexing/file_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexing/page_text.h"
#include "indexing/preview.h"
#include "support/core.h"
#include "support/fake_file_system.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;

// UTF-8 text as UTF-16 bytes.
std::string Utf16Of(std::string_view utf8, bool big_endian) {
  std::string out;
  const auto unit = [&out, big_endian](char32_t u) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePage::Char c = NextUtf8(utf8, pos);
    const auto code_point = static_cast<char32_t>(c.code_point);
    if (code_point >= 0x10000) {
      unit(0xD800 + ((code_point - 0x10000) >> 10));
      unit(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      unit(code_point);
    }
    pos += c.length;
  }
  return out;
}
const std::string kUtf16LeMark = "\xFF\xFE";
const std::string kUtf16BeMark = "\xFE\xFF";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// Detectors for the tests: each counts its calls and keeps what it was shown.
int detector_calls = 0;
std::string detector_sample;
std::string detector_answer;
std::string Detector(std::string_view sample) {
  ++detector_calls;
  detector_sample.assign(sample);
  return detector_answer;
}
void AnswerWith(std::string answer) {
  detector_calls = 0;
  detector_sample.clear();
  detector_answer = std::move(answer);
}

// The page text of UTF-8 lines, each followed by "<br>", by the rules that names follow.
std::string PageLines(const CodePage& code_page, const std::vector<std::string>& lines) {
  std::string out;
  const PageText page_text(kBrenfold, code_page);
  for (const std::string& line : lines) {
    page_text.AppendName(out, line);
    out += "<br>";
  }
  return out;
}

TEST(ChooseFileEncoding, TheMarkThenUtf8ThenTheDetector) {
  struct Row {
    const char* name;
    std::string first_block;
    const char* answer;   // the detector's
    const char* charset;  // chosen; empty for the page's code page
    std::size_t mark_length;
    bool asks;  // the detector
    bool whole_file = false;
  };
  const Row rows[] = {
      {"UTF-8 mark", kUtf8Mark + "abc", "", "UTF-8", 3, false},
      {"UTF-16LE mark", kUtf16LeMark + "a\0", "", "UTF-16LE", 2, false},
      {"UTF-16BE mark", kUtf16BeMark + "\0a", "", "UTF-16BE", 2, false},
      // UTF-32LE's mark begins with UTF-16LE's: the detector names it.
      {"UTF-32LE mark", std::string("\xFF\xFE\0\0a\0\0\0", 8), "", "", 0, true},
      // A mark decides even where the rest does not fit it.
      {"UTF-8 mark, Latin-1 after it", kUtf8Mark + "caf\xE9", "windows-1252", "UTF-8", 3, false},
      {"a mark's beginning only", "\xEF\xBB", "", "", 0, true, true},
      {"empty", "", "", "UTF-8", 0, false},
      {"ASCII with controls", std::string("a\0\x1A\x7F\r\n", 6), "", "UTF-8", 0, false},
      {"UTF-8",
       "gr\xC3\xBC\xC3\x9F"
       "e \xE6\x97\xA5\xF0\x9F\x98\x80",
       "", "UTF-8", 0, false},
      // The block's end may cut a character off: the rest follows in the next block.
      {"UTF-8 cut after a lead byte", "abc\xE6", "", "UTF-8", 0, false},
      {"UTF-8 cut after two of three", "abc\xE6\x97", "", "UTF-8", 0, false},
      {"UTF-8 cut after three of four", "abc\xF0\x9F\x98", "", "UTF-8", 0, false},
      // Unless nothing follows.
      {"UTF-8 cut at the file's end", "abc\xE6\x97", "", "", 0, true, true},
      {"a lead byte and no continuation",
       "abc\xE6"
       "a",
       "", "", 0, true},
      {"a lone continuation byte", "abc\x80", "", "", 0, true},
      {"an overlong form", "\xC0\xAF", "", "", 0, true},
      {"a surrogate, cut", "abc\xED\xA0", "", "", 0, true},
      {"past U+10FFFF, cut", "abc\xF4\x90", "", "", 0, true},
      {"Latin-1", "caf\xE9 cr\xE8me\r\n", "ISO-8859-1", "ISO-8859-1", 0, true},
      {"Shift_JIS", "\x93\xFA\x96\x7B", "Shift_JIS", "Shift_JIS", 0, true},
      {"the detector takes it for UTF-8", "caf\xE9 ", "UTF-8", "UTF-8", 0, true},
      {"the detector has no answer", "caf\xE9 ", "", "", 0, true},
      {"a name no platform knows", "caf\xE9 ", "x-no-such-charset", "", 0, true},
      {"Latin-1 that ends in a lead byte of UTF-8", "caf\xE9", "ISO-8859-1", "ISO-8859-1", 0, true,
       true},
      {"the page's own code page, spelt otherwise", "\xC6\xFC", "euc_jp", "", 0, true},
  };
  const CodePage euc("EUC-JP");
  for (const Row& row : rows) {
    AnswerWith(row.answer);
    const FileEncoding encoding =
        ChooseFileEncoding(row.first_block, row.first_block.size(), row.whole_file, euc, Detector);
    EXPECT_EQ(encoding.charset, row.charset) << row.name;
    EXPECT_EQ(encoding.mark_length, row.mark_length) << row.name;
    EXPECT_EQ(detector_calls, row.asks ? 1 : 0) << row.name;
    if (row.asks) {
      EXPECT_EQ(detector_sample, row.first_block) << row.name;
    }
    // Whatever is not read as the page's code page is read as UTF-8.
    const bool page = std::string(row.charset).empty();
    EXPECT_EQ(encoding.text == FileEncoding::Text::kCodePage, page) << row.name;
    EXPECT_EQ(encoding.decoder != nullptr, !page && encoding.charset != "UTF-8") << row.name;
  }
  // A UTF-8 page takes UTF-8 as it is.
  AnswerWith("");
  EXPECT_EQ(ChooseFileEncoding("gr\xC3\xBC", 4, true, CodePage("UTF-8"), Detector).text,
            FileEncoding::Text::kCodePage);
  // Only what the preview may show must be UTF-8; the detector sees the whole block.
  const std::string block = "caf\xC3\xA9\ncaf\xE9\n";
  EXPECT_EQ(ChooseFileEncoding(block, 6, false, euc, Detector).charset, "UTF-8");
  EXPECT_EQ(detector_calls, 0);
  EXPECT_EQ(ChooseFileEncoding(block, block.size(), false, euc, Detector).charset, "");
  EXPECT_EQ(detector_sample, block);
}

// A decoder may be handed its text split anywhere, a character's bytes included.
TEST(TextDecoder, ThePiecesDecodeAsTheWhole) {
  const std::string text = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80z";
  struct Row {
    const char* name;
    std::unique_ptr<platform::TextDecoder> (*open)();
    std::string bytes;
    std::string utf8;
  };
  const Row rows[] = {
      {"UTF-16LE", [] { return MakeUtf16Decoder(false); }, Utf16Of(text, false), text},
      {"UTF-16BE", [] { return MakeUtf16Decoder(true); }, Utf16Of(text, true), text},
      // Half a character at the end, a lone surrogate of either kind.
      {"UTF-16LE, an odd byte at the end", [] { return MakeUtf16Decoder(false); },
       Utf16Of("ab", false) + "c", "ab\xEF\xBF\xBD"},
      {"UTF-16LE, a high surrogate at the end", [] { return MakeUtf16Decoder(false); },
       Utf16Of("ab", false) + "\x3D\xD8", "ab\xEF\xBF\xBD"},
      {"UTF-16LE, lone surrogates", [] { return MakeUtf16Decoder(false); },
       std::string("\x3D\xD8"
                   "a\0\x00\xDC"
                   "b\0",
                   8),
       "\xEF\xBF\xBD"
       "a\xEF\xBF\xBD"
       "b"},
      // ソ表 and a half-width katakana; their second bytes 0x5C look like a backslash.
      {"Shift_JIS", [] { return platform::OpenTextDecoder("Shift_JIS"); }, "\x83\x5C\x95\x5Cx\xB1",
       "\xE3\x82\xBD\xE8\xA1\xA8x\xEF\xBD\xB1"},
      {"Shift_JIS, a lead byte at the end", [] { return platform::OpenTextDecoder("Shift_JIS"); },
       "ab\x83", "ab\xEF\xBF\xBD"},
  };
  for (const Row& row : rows) {
    for (std::size_t cut = 0; cut <= row.bytes.size(); ++cut) {
      const std::unique_ptr<platform::TextDecoder> decoder = row.open();
      ASSERT_NE(decoder, nullptr) << row.name;
      std::string out;
      decoder->Decode(std::string_view(row.bytes).substr(0, cut), false, out);
      decoder->Decode(std::string_view(row.bytes).substr(cut), true, out);
      EXPECT_EQ(out, row.utf8) << row.name << " cut at " << cut;
    }
    // A byte at a time.
    const std::unique_ptr<platform::TextDecoder> decoder = row.open();
    std::string out;
    for (char c : row.bytes) decoder->Decode(std::string_view(&c, 1), false, out);
    decoder->Decode({}, true, out);
    EXPECT_EQ(out, row.utf8) << row.name << " a byte at a time";
  }
}

// Marked and UTF-8 text in each page's code page: the line rules apply to the characters,
// not to the bytes (in UTF-16 a line ends at the unit 0x000A, not at the byte 0x0A), the
// mark does not show, and no detector is asked.
TEST(GetPreviewText, MarkedAndUtf8TextReadRightInEveryCodePage) {
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE6\x97\xA5\xE6\x9C\xAC & <b>";  // Grüße 日本
  // Ċ, ഊ and ᨀ hold the bytes 0x0A, 0x0D and 0x1A in UTF-16; 😀 is a surrogate pair.
  const std::string units = "\xC4\x8A\xE0\xB4\x8A\xE1\xA8\x80 \xF0\x9F\x98\x80";
  struct Row {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"UTF-8", text + "\r\nL2\r\n", {text, "L2"}},
      {"UTF-8 with a mark", kUtf8Mark + text + "\r\nL2\r\n", {text, "L2"}},
      // Only the lines that the preview may show need to be UTF-8.
      {"UTF-8, Latin-1 after the fourth line",
       text + "\nL2\nL3\nL4\ncaf\xE9\n",
       {text, "L2", "L3", "L4"}},
      {"UTF-16LE with a mark, as Notepad saves it",
       kUtf16LeMark + Utf16Of(text + "\r\n" + units + "\r\nL3\r\n\r\nL5\r\n", false),
       {text, units, "L3"}},
      {"UTF-16BE with a mark",
       kUtf16BeMark + Utf16Of(text + "\r\n" + units + "\r\n", true),
       {text, units}},
      {"UTF-16LE, LF only, no final break",
       kUtf16LeMark + Utf16Of("a\n\nb\rc", false),
       {"a", "", "bc"}},
      {"UTF-16LE, first line empty", kUtf16LeMark + Utf16Of("\r\nL2\r\n", false), {}},
      {"UTF-16LE, ^Z",
       kUtf16LeMark + Utf16Of("ab\x1A"
                              "cd\r\nL2\r\n",
                              false),
       {"ab"}},
      {"UTF-16LE, half a character at the end",
       kUtf16LeMark + Utf16Of("ab", false) + "c",
       {"ab\xEF\xBF\xBD"}},
      {"UTF-16LE, the mark alone", kUtf16LeMark, {}},
  };
  AnswerWith("windows-1252");
  for (const char* charset : {"UTF-8", "ISO-8859-1", "EUC-JP"}) {
    FakeFileSystem file_system;
    Core core(kBrenfold, file_system, charset);
    core.set_charset_detector(Detector);
    for (const Row& row : rows) {
      file_system.AddFile("/a.txt", row.content);
      EXPECT_EQ(GetPreviewText(core, "/a.txt"), PageLines(core.context().code_page, row.lines))
          << row.name << " in " << charset;
    }
  }
  EXPECT_EQ(detector_calls, 0);
}

TEST(GetPreviewText, TheDetectorDecidesOnlyForOtherTextAndSeesTheFirstBlockOnly) {
  FakeFileSystem file_system;
  // Latin-1 "Grüße, café", then more than a block of it.
  std::string latin1 =
      "Gr\xFC\xDF"
      "e, caf\xE9\r\n";
  latin1 += std::string(40000, 'x') + "\xE9\r\n";
  file_system.AddFile("/latin1.txt", latin1);
  for (const char* charset : {"UTF-8", "ISO-8859-1", "EUC-JP"}) {
    Core core(kBrenfold, file_system, charset);
    core.set_charset_detector(Detector);
    AnswerWith("ISO-8859-1");
    EXPECT_EQ(GetPreviewText(core, "/latin1.txt"),
              PageLines(core.context().code_page, {"Gr\xC3\xBC\xC3\x9F"
                                                   "e, caf\xC3\xA9",
                                                   std::string(40000, 'x') + "\xC3\xA9"}))
        << charset;
    EXPECT_EQ(detector_calls, 1);
    EXPECT_EQ(detector_sample, latin1.substr(0, 16 * 1024));
  }
  // Shift_JIS "日本", detected, in a UTF-8 page.
  file_system.AddFile("/sjis.txt", "\x93\xFA\x96\x7B\r\nL2\r\n");
  Core utf8(kBrenfold, file_system, "UTF-8");
  utf8.set_charset_detector(Detector);
  AnswerWith("SHIFT_JIS");
  EXPECT_EQ(GetPreviewText(utf8, "/sjis.txt"), "\xE6\x97\xA5\xE6\x9C\xAC<br>L2<br>");
  // No answer, or one the platform cannot read: the page's code page reads the text, and a
  // UTF-8 page shows each byte that makes no character as U+FFFD.
  for (const char* answer : {"", "x-no-such-charset"}) {
    AnswerWith(answer);
    EXPECT_EQ(GetPreviewText(utf8, "/sjis.txt"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD{<br>L2<br>")
        << answer;
  }
}

// A decoded line of several blocks arrives as the whole line gives it, wherever the blocks
// split its characters and the units of UTF-16.
TEST(GetPreviewText, ADecodedLongLineSplitAnywhereReadsAsTheWholeLine) {
  struct Row {
    const char* name;
    const char* page;
    std::string mark;
    std::string (*encode)(std::string_view utf8);
    const char* answer;  // the detector's
  };
  // Blocks split surrogate pairs here; TextDecoder's test splits units too.
  const Row rows[] = {
      {"UTF-16LE in UTF-8", "UTF-8", kUtf16LeMark,
       [](std::string_view t) { return Utf16Of(t, false); }, ""},
      {"UTF-16BE in EUC-JP", "EUC-JP", kUtf16BeMark,
       [](std::string_view t) { return Utf16Of(t, true); }, ""},
      {"UTF-8 in ISO-8859-1", "ISO-8859-1", kUtf8Mark,
       [](std::string_view t) { return std::string(t); }, ""},
  };
  const std::string piece = "a\xE3\x81\x82\xF0\x9F\x98\x80\xC3\xA9&";  // aあ😀é&
  for (const Row& row : rows) {
    FakeFileSystem file_system;
    Core core(kBrenfold, file_system, row.page);
    AnswerWith(row.answer);
    core.set_charset_detector(Detector);
    for (std::size_t shift = 0; shift < 8; ++shift) {
      std::string line(shift, 'x');
      while (line.size() < 30000) line += piece;
      const std::string path = "/" + std::to_string(shift) + ".txt";
      file_system.AddFile(path, row.mark + row.encode(line + "\r\nL2\r\n"));
      EXPECT_EQ(GetPreviewText(core, path), PageLines(core.context().code_page, {line, "L2"}))
          << row.name << " " << shift;
    }
  }
}

// brenfold-legacy takes the bytes as they are, marks included, and asks no detector.
TEST(GetPreviewText, LegacyPreviewsKeepTheirBytes) {
  struct Row {
    const char* name;
    std::string content;
    std::string preview;
  };
  const Row rows[] = {
      {"UTF-8 mark", kUtf8Mark + "L1\r\nL2\r\n", kUtf8Mark + "L1<br>L2<br>"},
      // The CR ends the line; the NUL after it starts the next, in which LF is text.
      {"UTF-16LE mark", kUtf16LeMark + Utf16Of("a\r\nb", false),
       std::string("\xFF\xFE"
                   "a\0<br>\0\n\0b\0<br>",
                   17)},
      {"Latin-1", "caf\xE9\r\n", "caf\xE9<br>"},
      {"Shift_JIS", "\x93\xFA\x96\x7B\r\n", "\x93\xFA\x96\x7B<br>"},
  };
  AnswerWith("ISO-8859-1");
  for (const char* charset : {"UTF-8", "ISO-8859-1"}) {
    FakeFileSystem file_system;
    Core legacy(kBrenfoldLegacy, file_system, charset);
    legacy.set_charset_detector(Detector);
    for (const Row& row : rows) {
      file_system.AddFile("/a.txt", row.content);
      EXPECT_EQ(GetPreviewText(legacy, "/a.txt"), row.preview) << row.name << " in " << charset;
    }
  }
  EXPECT_EQ(detector_calls, 0);
}

}  // namespace
}  // namespace brenfold
