// Names the code page cannot spell, or spells with a backslash for a second byte: brenfold
// lists them as they are, brenfold-legacy as the ANSI functions give them, each reached and
// linked. Run under code page 1252 and 932.
#include <gtest/gtest.h>
#include <windows.h>

#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "indexing/make_index.h"
#include "indexing/make_index_file.h"
#include "support/recording_run.h"
#include "support/recording_window.h"
#include "support/win32_files.h"

namespace brenfold {
namespace {

using platform::Utf8ToWide;
using testing::Core;
using testing::FindTextFiles;
using testing::FoundListOf;
using testing::Is932;
using testing::LinkOfPage;
using testing::MakeFolderWide;
using testing::ReadFile;
using testing::ReadWide;
using testing::RecordingRun;
using testing::RecordingWindow;
using testing::ShortNameOf;
using testing::Win32FileSystem;
using testing::WriteWide;

// What the ANSI functions list in a folder, in their order: the names in the ANSI code page
// and whether each is a folder.
std::vector<std::pair<std::string, bool>> AnsiListing(const std::string& folder) {
  std::vector<std::pair<std::string, bool>> entries;
  WIN32_FIND_DATAA data;
  const HANDLE find = ::FindFirstFileA((folder + "\\*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") {
      entries.emplace_back(name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    }
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return entries;
}

// A link's address as a browser takes it: percent escapes are the bytes of UTF-8.
std::string Unescaped(std::string_view address) {
  std::string bytes;
  for (std::size_t pos = 0; pos < address.size(); ++pos) {
    if (address[pos] == '%' && pos + 2 < address.size()) {
      bytes += static_cast<char>(std::stoi(std::string(address.substr(pos + 1, 2)), nullptr, 16));
      pos += 2;
    } else {
      bytes += address[pos];
    }
  }
  return bytes;
}

// One entry of a classic page: its link, shown name, printed size and preview.
struct PageBlock {
  std::string link;
  std::string name;
  std::string size;
  std::string preview;
};

std::vector<PageBlock> BlocksOf(const std::string& page) {
  std::vector<PageBlock> blocks;
  const auto between = [&page](std::size_t& pos, std::string_view before, std::string_view after) {
    const std::size_t start = page.find(before, pos);
    if (start == std::string::npos) return std::string();
    const std::size_t end = page.find(after, start + before.size());
    pos = end + after.size();
    return page.substr(start + before.size(), end - start - before.size());
  };
  for (std::size_t pos = page.find("<li>"); pos != std::string::npos;
       pos = page.find("<li>", pos)) {
    PageBlock block;
    block.link = between(pos, "<a href=\"", "\"> ");
    block.name = between(pos, "", " </a> -- size = ");
    block.size = between(pos, "", "Byte\r\n");
    if (page.compare(pos, 18, "<p class=\"prev\">\r\n") == 0) {
      pos += 18;
      block.preview = between(pos, "", "\r\n</p>");
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

TEST_F(Win32FileSystem, NamesTheCodePageCannotHold) {
  MakeFolderWide(dir / "t");
  WriteWide(dir / "t\\한.txt", "k\r\n");
  dir.MakeFolder("out");
  const CodePage code_page = CodePage::FromLocale();
  // brenfold: the name as a numeric reference, the link to the file's UTF-8 name.
  const Core brenfold(kBrenfold, *wide, code_page.charset(), "en_US.UTF-8",
                      platform::kWindowsPathRules);
  ASSERT_NO_FATAL_FAILURE(
      ExpectIndexed(brenfold, {"\\한.txt"},
                    "<a href=\"..\\t\\%ED%95%9C.txt\"> &#54620;.txt </a> -- size = 3Byte\r\n"
                    "<p class=\"prev\">\r\nk<br>\r\n"));
  // brenfold-legacy: the listing gives a question mark, and the entry is reached by its
  // short name.
  const std::string short_name = ShortNameOf(dir / "t\\한.txt");
  if (short_name.empty()) GTEST_SKIP() << "no short names here; see the test of legacy names";
  const Core legacy(kBrenfoldLegacy, *narrow, code_page.charset(), "en_US.UTF-8",
                    platform::kWindowsPathRules);
  ExpectIndexed(legacy, {"\\?.txt"},
                "<a href=\"..\\t\\" + short_name +
                    "\"> ?.txt </a> -- size = 3Byte\r\n"
                    "<p class=\"prev\">\r\nk<br>\r\n</p>\r\n");
}

// The ANSI functions give '?' for a character the code page lacks (日本.txt is ??.txt
// under 1252) or a look-alike, which may name another file (café.txt is cafe.txt under 932,
// beside a cafe.txt of its own). brenfold-legacy shows such a name as they give it, but
// reaches the entry by its short name: every file is listed, sized, previewed and linked to
// itself. Wine's drives keep a short name for every long one; on a drive that keeps none,
// such entries are named as unreachable instead.
TEST_F(Win32FileSystem, LegacyReachesNamesItsCodePageCannotSpellByTheirShortNames) {
  const struct {
    std::string path;
    std::string line;
    bool spelt_in_1252;  // the code page spells its name and its folder's
    bool spelt_in_932;
  } files[] = {
      {"cafe.txt", "plain", true, true},          {"caf\u00e9.txt", "acute", true, false},
      {"\u65e5\u672c.txt", "nihon", false, true}, {"sub\u8868\u793a\\a.txt", "in sub", false, true},
      {"\ud55c.txt", "hangul", false, false},     {"Ab.txt", "a", true, true},
      {"\u0100b.txt", "a macron", false, false},
  };
  MakeFolderWide(dir / "t");
  MakeFolderWide(dir / "t\\sub\u8868\u793a");
  dir.MakeFolder("out");
  for (const auto& file : files) WriteWide(dir / ("t\\" + file.path), file.line + "\r\n");
  const bool short_names = !ShortNameOf(dir / "t\\\ud55c.txt").empty();
  if (!short_names) {
    std::cout << "This drive keeps no short names: the entries whose names the code page "
                 "cannot spell are named as unreachable instead.\n";
  }
  // The names shown are those of the ANSI functions, in their listing order.
  std::vector<std::string> shown;
  for (const auto& [name, is_folder] : AnsiListing(dir / "t")) {
    shown.push_back("\\" + name + (is_folder ? "\\a.txt" : ""));
  }
  std::multiset<std::string> previews_expected;
  std::size_t unreachable = 0;
  for (const auto& file : files) {
    if (short_names || (Is932() ? file.spelt_in_932 : file.spelt_in_1252)) {
      previews_expected.insert(file.line + "<br>");
    } else {
      ++unreachable;
    }
  }

  const CodePage code_page = CodePage::FromLocale();
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    Core legacy(kBrenfoldLegacy, *narrow, code_page.charset(), "en_US.UTF-8",
                platform::kWindowsPathRules);
    legacy.threads(threads);
    RecordingWindow window(dir / "t", dir / "out");
    RecordingRun gaps;
    ASSERT_EQ(MakeIndex(legacy, window, gaps).result, MakeIndexOutcome::Result::kWritten);
    std::multiset<std::string> names_expected;
    if (short_names) {
      EXPECT_EQ(window.box, shown);
      EXPECT_EQ(gaps.gap_lines, std::vector<std::string>());
    } else {
      EXPECT_EQ(gaps.gap_lines.size(), unreachable);
      for (const std::string& line : gaps.gap_lines) {
        EXPECT_TRUE(line.starts_with("unreachable ")) << line;
      }
    }
    for (const std::string& entry : window.box) {
      names_expected.insert(entry.substr(entry.find_last_of('\\') + 1));
    }
    // Each link leads from the page to its file, whose size and first line stand beside
    // it, and each file is linked once.
    std::multiset<std::string> names;
    std::multiset<std::string> previews;
    for (const PageBlock& block : BlocksOf(ReadFile(dir / "out\\mstext.htm"))) {
      const std::string content = ReadWide(dir / ("out\\" + Unescaped(block.link)));
      EXPECT_EQ(block.size, std::to_string(content.size())) << block.link;
      EXPECT_EQ(block.preview, content.substr(0, content.find("\r\n")) + "<br>") << block.link;
      names.insert(block.name);
      previews.insert(block.preview);
    }
    EXPECT_EQ(names, names_expected);
    EXPECT_EQ(previews, previews_expected);
  }
}

// ソ is 0x83 0x5C and 表 0x95 0x5C in code page 932.
TEST_F(Win32FileSystem, LegacyNamesWhoseSecondByteIsABackslash) {
  if (!Is932()) GTEST_SKIP() << "needs code page 932 (ja_JP.UTF-8)";
  MakeFolderWide(dir / "t");
  MakeFolderWide(dir / "t\\ソ");
  WriteWide(dir / "t\\ソ\\表.txt", "\x95\x5C\r\n");
  dir.MakeFolder("out");
  const CodePage code_page = CodePage::FromLocale();
  const Core legacy(kBrenfoldLegacy, *narrow, code_page.charset(), "ja-JP",
                    platform::kWindowsPathRules);
  // Each character's UTF-8 is escaped, as a browser reads an escape.
  ExpectIndexed(legacy, {"\\\x83\x5C\\\x95\x5C.txt"},
                "<a href=\"..\\t\\%E3%82%BD\\%E8%A1%A8.txt\"> \x95\x5C.txt </a> -- size = 4Byte\r\n"
                "<p class=\"prev\">\r\n\x95\x5C<br>\r\n</p>\r\n");
}

// Windows names files in Unicode and a browser takes an escape for UTF-8: brenfold-legacy's
// links escape the UTF-8 of each character of its code page names, as brenfold's do.
TEST_F(Win32FileSystem, LegacyLinksEscapeTheUtf8OfEachCharacter) {
  const std::string name = Is932() ? "\u8868" : "\u00e9";  // 表, é
  const std::string escaped = Is932() ? "%E8%A1%A8" : "%C3%A9";
  MakeFolderWide(dir / "t");
  MakeFolderWide(dir / ("t\\" + name));
  WriteWide(dir / ("t\\" + name + "\\a.txt"), "x\r\n");
  dir.MakeFolder("out");
  const CodePage code_page = CodePage::FromLocale();
  const Core legacy(kBrenfoldLegacy, *narrow, code_page.charset(), "en_US.UTF-8",
                    platform::kWindowsPathRules);
  const std::string folder = dir / ("t\\" + Utf8ToCodePage(code_page, name));
  // In the way to the text folder and in the entry path alike.
  EXPECT_EQ(LinkOfPage(legacy, folder, dir / "out"), "..\\t\\" + escaped + "\\a.txt");
  std::vector<std::string> found;
  FindTextFiles(legacy, dir / "t", "", found);
  ASSERT_TRUE(MakeIndexFile(legacy, FoundListOf(found), dir / "t", dir / "t", PageForm::kClassic));
  EXPECT_NE(ReadFile(dir / "t\\mstext.htm").find("<a href=\".\\" + escaped + "\\a.txt\">"),
            std::string::npos);
}

}  // namespace
}  // namespace brenfold
