#include "cli/terminal_window.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace brenfold::cli {
namespace {

std::string Drain(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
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
  };
  for (const LineCase& c : cases) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const CodePage code_page(c.charset);
    TerminalWindow window("in", "out", *c.variant, code_page, out, err);
    window.AddFoundFile(c.entry);
    EXPECT_EQ(Drain(out), c.printed) << c.charset << " " << c.entry;
    EXPECT_EQ(Drain(err), "");
    std::fclose(out);
    std::fclose(err);
  }
}

TEST(TerminalWindow, MessagesGoToStandardErrorAndTextsAreAsGiven) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const CodePage code_page("UTF-8");
  TerminalWindow window("", " out ", kBrenfold, code_page, out, err);
  EXPECT_EQ(window.TextFolderText(), "");
  EXPECT_EQ(window.OutputFolderText(), " out ");
  window.ShowMessage("TEXT File not Found.");
  EXPECT_EQ(Drain(out), "");
  EXPECT_EQ(Drain(err), "TEXT File not Found.\n");
  std::fclose(out);
  std::fclose(err);
}

}  // namespace
}  // namespace brenfold::cli
