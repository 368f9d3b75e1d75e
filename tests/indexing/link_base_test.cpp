// Where the page's links start: the relative way between two resolved folders under both
// platforms' path rules, and the links of whole pages written through the fake file system
// into the text folder, beside it, above and below it, on another drive, or under --base.
#include "indexing/link_base.h"

#include <gtest/gtest.h>

#include "indexing/make_index_file.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/found_list_of.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::FoundListOf;

// The way climbs one ".." for each folder of `from` below the last shared one, then goes down the
// rest of `to`: from /a/b/c to /a/x/y only /a is shared, so two steps up and then x/y. The same
// folder gives an empty way, which is not the same as no way at all: that is the answer between
// two drives or two shares.
TEST(RelativeWay, BetweenResolvedFoldersUnderBothPlatformsRules) {
  // With the code page's lead bytes known, a 0x5C that follows one belongs to its character.
  // Without them the name 表 would be cut in two at its second byte.
  const platform::PathRules cp932 =
      platform::WithLeadBytes(platform::kWindowsPathRules, CodePage("windows-31j"));
  const struct {
    const platform::PathRules& rules;
    const char* from;
    const char* to;
    const char* way;  // nullptr: none
  } cases[] = {
      {platform::kPosixPathRules, "/a/docs", "/a/docs", ""},
      {platform::kPosixPathRules, "/a/out", "/a/docs", "../docs"},
      {platform::kPosixPathRules, "/a", "/a/docs", "docs"},
      {platform::kPosixPathRules, "/a/docs/sub", "/a/docs", ".."},
      {platform::kPosixPathRules, "/a/b/c", "/a/x/y", "../../x/y"},
      {platform::kPosixPathRules, "/", "/a/docs", "a/docs"},
      {platform::kPosixPathRules, "/a/docs", "/", "../.."},
      {platform::kPosixPathRules, "/a/doc", "/a/docs", "../docs"},   // no prefix of a name
      {platform::kPosixPathRules, "/a/Docs", "/a/docs", "../docs"},  // letter case counts
      {platform::kPosixPathRules, "/a/x\\y", "/a/x", "../x"},        // '\' is a letter
      {platform::kWindowsPathRules, "C:\\a\\out", "C:\\a\\docs", "..\\docs"},
      {platform::kWindowsPathRules, "c:\\A\\out", "C:\\a\\docs", "..\\docs"},
      {platform::kWindowsPathRules, "C:\\", "C:\\docs", "docs"},
      {platform::kWindowsPathRules, "C:\\docs\\sub", "C:\\", "..\\.."},
      {platform::kWindowsPathRules, "C:\\a\\b\\c", "C:\\a\\x\\y", "..\\..\\x\\y"},
      {platform::kWindowsPathRules, "C:\\out", "D:\\docs", nullptr},
      {platform::kWindowsPathRules, "C:\\out", "\\\\server\\share\\docs", nullptr},
      {platform::kWindowsPathRules, "\\\\server\\share\\out", "\\\\SERVER\\share\\docs",
       "..\\docs"},
      {platform::kWindowsPathRules, "\\\\server\\share", "\\\\server\\share\\docs", "docs"},
      {platform::kWindowsPathRules, "\\\\server\\other\\out", "\\\\server\\share\\docs", nullptr},
      // 表 is 0x95 0x5C: its second byte is no separator, and ソ (0x83 0x5C) is no 表.
      {cp932, "C:\\\x95\x5C\\out", "C:\\\x95\x5C\\docs", "..\\docs"},
      {cp932, "C:\\\x83\x5C", "C:\\\x95\x5C", "..\\\x95\x5C"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> way = RelativeWay(c.rules, c.from, c.to);
    if (c.way == nullptr) {
      EXPECT_FALSE(way) << c.from << " -> " << c.to << ": " << way.value_or("");
    } else {
      // An empty way is a valid answer, so a missing one is turned into text that no case expects.
      EXPECT_EQ(way.value_or("(none)"), c.way) << c.from << " -> " << c.to;
    }
  }
}

// The address of the one link of a page of `entry`.
std::string LinkOf(const std::string& page) {
  // The address runs from behind the nine characters of `<a href="` to the next quote that is
  // followed by "> " with its space. It is returned as the page spells it, escapes included, and
  // only the first link is looked at. A page without a link gives a text that fails the comparison
  // and shows up in its message.
  const std::size_t start = page.find("<a href=\"");
  if (start == std::string::npos) return "(no link)";
  const std::size_t end = page.find("\"> ", start + 9);
  return page.substr(start + 9, end - start - 9);
}

// A page written into the text folder itself is the model. Each case then writes the page with
// other spellings or folders, checks its link, puts the model's link back in its place and expects
// the model's bytes, so that the output folder is seen to change nothing but the link.
TEST(LinkBase, EachOutputFolderLinksTheEntryFromThePage) {
  FakeFileSystem file_system;
  file_system.AddFile("/home/ann/docs/letters/a.txt", "x\n");
  // An output folder has to exist before a page can be written into it; the parents of these come
  // into being along with them.
  for (const char* folder : {"/home/ann/out", "/home/ann/docs/letters/sub", "/home/bob/x/y"}) {
    file_system.AddFolder(folder);
  }
  // Links to folders let the cases reach the same folder under two names. A way worked out from
  // the spelling alone would climb out of "docs link" and into "docs" instead of giving "./".
  file_system.AddFolderLink("/home/ann/docs link", "/home/ann/docs");
  file_system.AddFolderLink("/home/ann/out link", "/home/ann/out");
  const Core core(kBrenfold, file_system);
  const std::string text_folder = "/home/ann/docs";
  const std::string entry = "/letters/a.txt";
  ASSERT_TRUE(
      MakeIndexFile(core, FoundListOf({entry}), text_folder, text_folder, PageForm::kClassic));
  const std::string today = file_system.committed.at("/home/ann/docs/mstext.htm");
  ASSERT_EQ(LinkOf(today), "./letters/a.txt");

  const struct {
    const char* text_folder;
    const char* output_folder;
    const char* link;
  } cases[] = {
      {"/home/ann/docs", "/home/ann/docs/./", "./letters/a.txt"},     // spelt another way
      {"/home/ann/docs", "/home/ann/docs link", "./letters/a.txt"},   // a link to it
      {"/home/ann/docs link/", "/home/ann/docs", "./letters/a.txt"},  // the text through one
      {"/home/ann/docs", "/home/ann/docs/letters/../", "./letters/a.txt"},
      {"/home/ann/docs", "/home/ann/out", "../docs/letters/a.txt"},       // a sibling
      {"/home/ann/docs", "/home/ann/out link", "../docs/letters/a.txt"},  // through its target
      {"/home/ann/docs", "/home/ann", "./docs/letters/a.txt"},            // the parent
      {"/home/ann/docs", "/", "./home/ann/docs/letters/a.txt"},
      {"/home/ann/docs", "/home/ann/docs/letters", "../letters/a.txt"},  // a child
      {"/home/ann/docs", "/home/ann/docs/letters/sub", "../../letters/a.txt"},
      {"/home/ann/docs", "/home/bob/x/y", "../../../ann/docs/letters/a.txt"},  // a cousin
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(MakeIndexFile(core, FoundListOf({entry}), c.text_folder, c.output_folder,
                              PageForm::kClassic))
        << c.output_folder;
    // The page is looked up under the output folder as the case spells it, not as it resolves:
    // "/home/ann/docs/./" leads to "/home/ann/docs/./mstext.htm". The separator is added only
    // where it is lacking, or the root would give "//mstext.htm".
    std::string page_path = c.output_folder;
    if (page_path.back() != '/') page_path += '/';
    page_path += "mstext.htm";
    // The same page but for the link, and where the folder is the text folder, byte for byte
    // today's.
    std::string page = file_system.committed.at(page_path);
    EXPECT_EQ(LinkOf(page), c.link) << c.text_folder << " in " << c.output_folder;
    // The replacement needs a found position, hence the assertion before it. For the sibling
    // folder "../docs/letters/a.txt" becomes "./letters/a.txt"; for the text folder itself the
    // link is replaced by its equal.
    const std::size_t link = page.find(c.link);
    ASSERT_NE(link, std::string::npos);
    page.replace(link, std::string_view(c.link).size(), "./letters/a.txt");
    EXPECT_EQ(page, today) << c.output_folder;
  }
}

// Two layers of escaping meet in the link. '%', '#' and '?' would be read as parts of an address
// and become %25, %23 and %3F, while '&' is escaped for the HTML attribute as &amp;. Spaces stay
// as they are. Bytes beyond ASCII are escaped one by one, so that the two bytes of a UTF-8 é give
// %C3%A9 and the lone byte 0xE9 gives %E9.
TEST(LinkBase, TheWayToTheTextFolderIsEscapedAsEntryPathsAre) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/Text Folder 100% #1 ?x & \xC3\xA9/a.txt", "x\n");
  file_system.AddFile("/t/caf\xE9/b.htm");  // a name that is not UTF-8
  file_system.AddFolder("/out");
  // Both variants must write the same links. The two pages of each round go to the same path, so
  // the first has to be checked before the second replaces it.
  for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
    const Core core(*variant, file_system);
    ASSERT_TRUE(MakeIndexFile(core, FoundListOf({"/a.txt"}), "/t/Text Folder 100% #1 ?x & \xC3\xA9",
                              "/out", PageForm::kClassic));
    EXPECT_EQ(LinkOf(file_system.committed.at("/out/mstext.htm")),
              "../t/Text Folder 100%25 %231 %3Fx &amp; %C3%A9/a.txt")
        << variant->program_name;
    ASSERT_TRUE(
        MakeIndexFile(core, FoundListOf({"/b.htm"}), "/t/caf\xE9", "/out", PageForm::kClassic));
    EXPECT_EQ(LinkOf(file_system.committed.at("/out/mstext.htm")), "../t/caf%E9/b.htm");
  }
}

TEST(LinkBase, WindowsLinksAreRelativeOnOneDriveAndFileAddressesAcrossDrivesAndShares) {
  FakeFileSystem file_system(platform::kWindowsPathRules);
  file_system.AddFile("C:\\docs\\sub\\a.txt", "x\r\n");
  file_system.AddFile("\\\\server\\share\\docs\\sub\\a.txt", "x\r\n");
  file_system.AddFolder("C:\\out");
  file_system.AddFolder("D:\\out");
  file_system.AddFolder("\\\\server\\share\\out");
  const Core core(kBrenfold, file_system, "windows-1252", "en_US.UTF-8",
                  platform::kWindowsPathRules);
  const struct {
    const char* text_folder;
    const char* output_folder;
    const char* link;
  } cases[] = {
      {"C:\\docs", "C:\\docs\\.\\", ".\\sub\\a.txt"},
      {"C:\\docs", "C:\\out", "..\\docs\\sub\\a.txt"},
      {"C:\\docs", "C:\\", ".\\docs\\sub\\a.txt"},
      {"C:\\docs", "D:\\out", "file:///C:/docs/sub/a.txt"},
      {"C:\\", "D:\\out", "file:///C:/docs/sub/a.txt"},  // a drive's root: one separator
      {"\\\\server\\share\\docs", "\\\\server\\share\\out", "..\\docs\\sub\\a.txt"},
      {"\\\\server\\share\\docs", "C:\\out", "file://server/share/docs/sub/a.txt"},
      {"C:\\docs", "\\\\server\\share\\out", "file:///C:/docs/sub/a.txt"},
  };
  for (const auto& c : cases) {
    // Seen from the drive's root the same file lies one folder deeper, so its entry has to name
    // docs too. The root ends in a separator and the entry starts with one, yet the address must
    // have a single slash between C: and docs.
    const std::string entry =
        std::string_view(c.text_folder) == "C:\\" ? "\\docs\\sub\\a.txt" : "\\sub\\a.txt";
    ASSERT_TRUE(MakeIndexFile(core, FoundListOf({entry}), c.text_folder, c.output_folder,
                              PageForm::kClassic))
        << c.output_folder;
    // The tree holds a share with one leading separator.
    std::string page_path = c.output_folder;
    if (page_path.starts_with("\\\\")) page_path.erase(0, 1);
    // "C:\" and "C:\docs\.\" end in a separator already and get no second one.
    if (page_path.back() != '\\') page_path += '\\';
    EXPECT_EQ(LinkOf(file_system.committed.at(page_path + "mstext.htm")), c.link)
        << c.text_folder << " in " << c.output_folder;
  }
}

// Windows names files in Unicode: a browser takes an escape for UTF-8, so brenfold-legacy's
// code page names are escaped as the UTF-8 of their characters, in the way and the entry
// path alike; on POSIX a name is its bytes, and so is its escape.
TEST(LinkBase, LegacyLinksOnWindowsEscapeTheUtf8OfEachCharacter) {
  // Folder and entry are bytes of the charset. On Windows 0x83 0x5C is read as ソ, U+30BD, and
  // escaped as its UTF-8, %E3%82%BD; on POSIX the same two bytes give %83%5C.
  const struct {
    const char* charset;
    std::string folder;  // below C:\ or /
    std::string entry;
    const char* windows_link;
    const char* posix_link;
  } cases[] = {
      {"windows-1252", "d\xE9j\xE0", "\\r\xE9sum\xE9.txt",
       "..\\d%C3%A9j%C3%A0\\r%C3%A9sum%C3%A9.txt", "../d%E9j%E0/r%E9sum%E9.txt"},
      // ソ\表: second bytes that look like '\'.
      {"windows-31j", "\x83\x5C", "\\\x95\x5C.txt", "..\\%E3%82%BD\\%E8%A1%A8.txt",
       "../%83%5C/%95%5C.txt"},
  };
  for (const auto& c : cases) {
    const CodePage code_page(c.charset);
    {
      // The fake file system needs the lead bytes as well: by the plain Windows rules the folder
      // 0x83 0x5C would seem to end in a separator.
      const platform::PathRules rules =
          platform::WithLeadBytes(platform::kWindowsPathRules, code_page);
      FakeFileSystem file_system(rules);
      file_system.AddFile("C:\\" + c.folder + c.entry, "x\r\n");
      file_system.AddFolder("C:\\out");
      const Core core(kBrenfoldLegacy, file_system, c.charset, "en_US.UTF-8",
                      platform::kWindowsPathRules);
      ASSERT_TRUE(MakeIndexFile(core, FoundListOf({c.entry}), "C:\\" + c.folder, "C:\\out",
                                PageForm::kClassic));
      EXPECT_EQ(LinkOf(file_system.committed.at("C:\\out\\mstext.htm")), c.windows_link);
    }
    {
      std::string entry = c.entry;
      // Only the first byte is the separator. The 0x5C further on in the second case is the latter
      // half of 表 and has to stay.
      entry[0] = '/';
      const platform::PathRules rules =
          platform::WithLeadBytes(platform::kPosixPathRules, code_page);
      FakeFileSystem file_system(rules);
      file_system.AddFile("/" + c.folder + entry, "x\r\n");
      file_system.AddFolder("/out");
      const Core core(kBrenfoldLegacy, file_system, c.charset);
      ASSERT_TRUE(
          MakeIndexFile(core, FoundListOf({entry}), "/" + c.folder, "/out", PageForm::kClassic));
      EXPECT_EQ(LinkOf(file_system.committed.at("/out/mstext.htm")), c.posix_link);
    }
  }
}

// A base stands in for the relative way and is joined to the entry by one slash, whether it ends
// in one or not. It counts as an address already, so its '%', '?' and '#' stay, whereas a '%' in
// the entry becomes %25. Characters with a meaning in HTML, and line ends, become references: a
// quote gives &quot;, and an "&amp;" in the base gives "&amp;amp;". An empty base is still a base
// and leaves "/a.txt", not "./a.txt".
TEST(LinkBase, AGivenBaseStartsEveryLinkAndCannotLeaveItsAttribute) {
  const struct {
    const platform::PathRules& rules;
    const char* base;
    const char* entry;
    const char* link;
  } cases[] = {
      {platform::kPosixPathRules, "https://example.org/docs", "/sub/a b%.txt",
       "https://example.org/docs/sub/a b%25.txt"},
      {platform::kPosixPathRules, "https://example.org/docs/", "/a.txt",
       "https://example.org/docs/a.txt"},
      {platform::kPosixPathRules, "", "/a.txt", "/a.txt"},
      {platform::kPosixPathRules, "x\"><script>alert(1)</script>&amp;\r\n", "/a.txt",
       "x&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&amp;amp;&#13;&#10;/a.txt"},
      {platform::kPosixPathRules, "http://h/?q=%41#f", "/a.txt", "http://h/?q=%41#f/a.txt"},
      {platform::kWindowsPathRules, "https://example.org/docs", "\\sub\\a.txt",
       "https://example.org/docs/sub/a.txt"},
  };
  for (const auto& c : cases) {
    // The rules' separator decides the folder's form; the entry already has the matching one.
    const bool windows = c.rules.separator == '\\';
    FakeFileSystem file_system(c.rules);
    const std::string folder = windows ? "C:\\t" : "/t";
    file_system.AddFile(folder + c.entry);
    Core core(kBrenfold, file_system, "UTF-8", "en_US.UTF-8", c.rules);
    // The base has to be set before the page is made, which is why this core is not const.
    core.set_link_base(c.base);
    // Into the text folder too: the given base counts wherever the page is.
    ASSERT_TRUE(MakeIndexFile(core, FoundListOf({c.entry}), folder, folder, PageForm::kClassic));
    const std::string page = file_system.committed.at(folder + c.rules.separator + "mstext.htm");
    EXPECT_EQ(LinkOf(page), c.link) << c.base;
    // In the case with markup the link holds "&lt;script", so a literal "<script" would mean that
    // the base had come into the page unescaped somewhere, not just in the link.
    EXPECT_EQ(page.find("<script"), std::string::npos);
  }
}

}  // namespace
}  // namespace brenfold
