#include "cli/terminal_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/stream_files.h"

namespace brenfold::cli {
namespace {

using testing::Drain;
using testing::StreamFiles;

// What a window of `variant` in `charset` prints of the found `entries`, its lines in
// `output_charset` (`charset` where none is given): standard output and standard error.
struct Printed {
  std::string out;
  std::string err;
};
Printed PrintFound(const Variant& variant, const char* charset,
                   const std::vector<std::string>& entries, FoundLines found_lines = {},
                   const char* output_charset = nullptr) {
  StreamFiles streams;
  if (!streams.ok()) return {"(no stream files)", "(no stream files)"};
  const CodePage code_page(charset);
  const CodePage output_code_page(output_charset != nullptr ? output_charset : charset);
  TerminalWindow window("in", "out", variant, code_page, output_code_page, streams.out, streams.err,
                        found_lines);
  for (const std::string& entry : entries) window.AddFoundFile(entry);
  EXPECT_EQ(window.FinishOutput(), 0);
  return {Drain(streams.out), Drain(streams.err)};
}

struct LineCase {
  const Variant* variant;
  const char* charset;
  std::string entry;
  std::string printed;
};

TEST(TerminalWindow, PrintsFoundLinesInTheLocalesCharacterSet) {
  const LineCase cases[] = {
      {&kBrenfold, "UTF-8", "/caf\xC3\xA9.txt", "/caf\xC3\xA9.txt\n"},
      {&kBrenfold, "UTF-8", "/\xFF.txt", "/\xFF.txt\n"},  // as ls prints it
      {&kBrenfold, "ISO-8859-1", "/caf\xC3\xA9 \xE3\x81\x82.txt", "/caf\xE9 ?.txt\n"},
      {&kBrenfoldLegacy, "ISO-8859-1", "/caf\xE9.txt", "/caf\xE9.txt\n"},  // already bytes of it
      // A name in the locale's own character set is its characters there, as ls prints it
      // (EUC-JP in brenfold_cli_posix_test.cpp).
      {&kBrenfold, "ISO-8859-1", "/caf\xE9.txt", "/caf\xE9.txt\n"},
      // A character that the code page's table maps to no bytes is one it cannot hold.
      {&kBrenfold, "ISO-8859-1",
       "/a\xE2\x80\x8B"
       "b\xE2\x80\xAE.txt",
       "/a?b?.txt\n"},
  };
  for (const LineCase& c : cases) {
    const Printed printed = PrintFound(*c.variant, c.charset, {c.entry});
    EXPECT_EQ(printed.out, c.printed) << c.charset << " " << c.entry;
    EXPECT_EQ(printed.err, "");
  }
}

TEST(TerminalWindow, OnATerminalControlCharactersShowAsQuestionMarksAndNullEndedLinesAreRaw) {
  const struct {
    FoundLines found_lines;
    const Variant* variant;
    const char* charset;
    std::string entry;
    std::string printed;
  } cases[] = {
      // A title, a screen cleared, a bell, a line break, DEL, a C1 control sequence introducer.
      {{true, false},
       &kBrenfold,
       "UTF-8",
       "/\x1B]0;x\x07\x1B[2J\nb\x7F.txt",
       "/?]0;x??[2J?b?.txt\n"},
      {{true, false},
       &kBrenfold,
       "UTF-8",
       "/a\xC2\x9B"
       "2J\xC2\x85.txt",
       "/a?2J?.txt\n"},
      // Characters stay, bytes of no character too, as they do off a terminal...
      {{true, false},
       &kBrenfold,
       "UTF-8",
       "/caf\xC3\xA9\xC2\xA0\xFF\t.txt",
       "/caf\xC3\xA9\xC2\xA0\xFF?.txt\n"},
      // ...but for those of the C1 controls, which an 8-bit terminal obeys (0x9B is CSI),
      // also where they end a broken character.
      {{true, false},
       &kBrenfold,
       "UTF-8",
       "/raw\x9B"
       "2J\x85\xE3\x9B.txt",
       "/raw?2J?\xE3?.txt\n"},
      {{true, false},
       &kBrenfoldLegacy,
       "UTF-8",
       "/raw\x9B"
       "2J.txt",
       "/raw?2J.txt\n"},
      {{true, false},
       &kBrenfoldLegacy,
       "ISO-8859-1",
       "/\x9B"
       "2J\xE9.txt",
       "/?2J\xE9.txt\n"},
      // Multi-byte characters whose bytes fall among the C1 controls are characters.
      {{true, false},
       &kBrenfoldLegacy,
       "Shift_JIS",
       "/\x81\x40\x82\xA0\x1B.txt",
       "/\x81\x40\x82\xA0?.txt\n"},
      {{true, false},
       &kBrenfoldLegacy,
       "EUC-JP",
       "/\x8E\xB1\xA4\xA2\r.txt",
       "/\x8E\xB1\xA4\xA2?.txt\n"},
      // Off a terminal, and with -0 anywhere, names go out as they are.
      {{false, false}, &kBrenfold, "UTF-8", "/a\x1B[2J\nb.txt", "/a\x1B[2J\nb.txt\n"},
      {{false, false},
       &kBrenfold,
       "UTF-8",
       "/raw\x9B"
       "2J.txt",
       "/raw\x9B"
       "2J.txt\n"},
      {{true, true},
       &kBrenfold,
       "UTF-8",
       "/raw\x9B"
       "2J.txt",
       std::string("/raw\x9B"
                   "2J.txt\0",
                   12)},
      {{false, true}, &kBrenfold, "UTF-8", "/a\nb.txt", std::string("/a\nb.txt\0", 9)},
      {{true, true}, &kBrenfold, "UTF-8", "/a\x1B\nb.txt", std::string("/a\x1B\nb.txt\0", 10)},
      // With -0 a name is the file system's bytes, in every locale; on Windows, whose names
      // are UTF-16, it goes out in the ANSI code page like every line.
      {{true, true},
       &kBrenfold,
       "ISO-8859-1",
       "/caf\xC3\xA9.txt",
       platform::kNamesAreFileSystemBytes ? std::string("/caf\xC3\xA9.txt\0", 11)
                                          : std::string("/caf\xE9.txt\0", 10)},
  };
  for (const auto& c : cases) {
    const Printed printed = PrintFound(*c.variant, c.charset, {c.entry, "/z.txt"}, c.found_lines);
    const std::string end = c.found_lines.null_ended ? std::string(1, '\0') : "\n";
    EXPECT_EQ(printed.out, c.printed + "/z.txt" + end) << c.charset << " " << c.entry;
  }
}

// Where the lines take another character set than the core's code page (on Windows UTF-8,
// which files, pipes and consoles are given), names are spelt in it: brenfold-legacy's code
// page bytes decoded, brenfold's UTF-8 whole.
TEST(TerminalWindow, NamesGoOutInTheCharacterSetOfTheLines) {
  const struct {
    const Variant* variant;
    const char* charset;
    FoundLines found_lines;
    std::string entry;
    std::string printed;
  } cases[] = {
      {&kBrenfoldLegacy, "windows-1252", {}, "/caf\xE9.txt", "/caf\xC3\xA9.txt\n"},
      {&kBrenfoldLegacy, "Shift_JIS", {}, "/\x95\x5C.txt", "/\xE8\xA1\xA8.txt\n"},
      {&kBrenfoldLegacy, "Shift_JIS", {true, false}, "/\x95\x5C\x1B.txt", "/\xE8\xA1\xA8?.txt\n"},
      {&kBrenfold,
       "windows-1252",
       {},
       "/\xE6\x97\xA5\xE6\x9C\xAC.txt",
       "/\xE6\x97\xA5\xE6\x9C\xAC.txt\n"},
      {&kBrenfold,
       "windows-1252",
       {false, true},
       "/\xE6\x97\xA5.txt",
       std::string("/\xE6\x97\xA5.txt\0", 9)},
      // With -0 brenfold-legacy's names are the file system's bytes on POSIX.
      {&kBrenfoldLegacy,
       "windows-1252",
       {false, true},
       "/caf\xE9.txt",
       platform::kNamesAreFileSystemBytes ? std::string("/caf\xE9.txt\0", 10)
                                          : std::string("/caf\xC3\xA9.txt\0", 11)},
  };
  for (const auto& c : cases) {
    const Printed printed = PrintFound(*c.variant, c.charset, {c.entry}, c.found_lines, "UTF-8");
    EXPECT_EQ(printed.out, c.printed) << c.charset << " " << c.entry;
  }
}

TEST(TerminalWindow, MessagesGoToStandardErrorAndTextsAreAsGiven) {
  StreamFiles streams;
  std::FILE* out = streams.out;
  std::FILE* err = streams.err;
  if (!streams.ok()) return;
  const CodePage code_page("UTF-8");
  TerminalWindow window("", " out ", kBrenfold, code_page, code_page, out, err);
  EXPECT_EQ(window.TextFolderText(), "");
  EXPECT_EQ(window.OutputFolderText(), " out ");
  window.ShowMessage("TEXT File not Found.");
  EXPECT_EQ(Drain(out), "");
  EXPECT_EQ(Drain(err), "brenfold-cli: TEXT File not Found.\n");
}

}  // namespace
}  // namespace brenfold::cli
