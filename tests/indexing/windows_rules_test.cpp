// The Windows path rules through the fake file system, on every platform: backslashes,
// drive roots and, for brenfold-legacy, double-byte names of code page 932 whose second
// byte is '\'.
#include <gtest/gtest.h>

#include "indexing/find_text_files.h"
#include "indexing/make_index.h"
#include "indexing/make_index_file.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/found_list_of.h"
#include "support/recording_window.h"
#include "support/scan.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::FindTextFiles;
using testing::Found;
using testing::FoundListOf;
using testing::RecordingWindow;

// The worked example, spelt the Windows way, below a drive root.
void AddExampleTree(FakeFileSystem& file_system) {
  for (const char* path :
       {"C:\\t\\b.txt", "C:\\t\\z\\2.txt", "C:\\t\\z\\1.txt", "C:\\t\\A.TXT", "C:\\t\\c.doc",
        "C:\\t\\MSTEXT.HTM", "C:\\t\\y\\x.htm", "C:\\t\\old.txt\\n.txt"}) {
    file_system.AddFile(path, "bee\r\n");
  }
}

TEST(WindowsRules, TheWorkedExampleInBothBuilds) {
  FakeFileSystem file_system(platform::kWindowsPathRules);
  AddExampleTree(file_system);
  const struct {
    const Variant& variant;
    const char* folder;
    Found expected;
  } cases[] = {
      {kBrenfold,
       "C:\\t",
       {"\\z\\1.txt", "\\z\\2.txt", "\\y\\x.htm", "\\old.txt\\n.txt", "\\A.TXT", "\\b.txt",
        "\\old.txt"}},
      {kBrenfold,
       "C:\\t\\",  // a trailing backslash gets no second one
       {"\\z\\1.txt", "\\z\\2.txt", "\\y\\x.htm", "\\old.txt\\n.txt", "\\A.TXT", "\\b.txt",
        "\\old.txt"}},
      {kBrenfoldLegacy,
       "C:\\t",
       {"\\b.txt", "\\z\\2.txt", "\\z\\1.txt", "\\A.TXT", "\\y\\x.htm", "\\old.txt\\n.txt",
        "\\old.txt"}},
  };
  for (const auto& c : cases) {
    const Core core(c.variant, file_system, "windows-1252", "en_US.UTF-8",
                    platform::kWindowsPathRules);
    Found found;
    FindTextFiles(core, c.folder, "", found);
    EXPECT_EQ(found, c.expected) << c.variant.program_name << " " << c.folder;
  }
}

TEST(WindowsRules, LinksKeepTheirBackslashesAndTheFolderTextIsJoinedAsGiven) {
  FakeFileSystem file_system(platform::kWindowsPathRules);
  AddExampleTree(file_system);
  file_system.AddFolder("C:\\out");
  const Core core(kBrenfold, file_system, "windows-1252", "en_US.UTF-8",
                  platform::kWindowsPathRules);
  // A text folder ending in a backslash doubles it in the source path; sizes and previews
  // are still found.
  ASSERT_TRUE(MakeIndexFile(core, FoundListOf({"\\z\\1.txt", "\\y\\x.htm"}), "C:\\t\\", "C:\\out\\",
                            PageForm::kClassic));
  const std::string& page = file_system.committed.at("C:\\out\\mstext.htm");
  EXPECT_NE(
      page.find("<li>\r\n<a href=\"..\\t\\z\\1.txt\"> 1.txt </a> -- size = 5Byte\r\n"
                "<p class=\"prev\">\r\nbee<br>\r\n</p>\r\n</li>\r\n"
                "<li>\r\n<a href=\"..\\t\\y\\x.htm\"> x.htm </a> -- size = 5Byte\r\n</li>\r\n"),
      std::string::npos)
      << page;
  // An empty output folder text names the root of the current drive.
  file_system.AddFolder("\\");
  ASSERT_TRUE(MakeIndexFile(core, FoundListOf({"\\y\\x.htm"}), "C:\\t", "", PageForm::kClassic));
  EXPECT_EQ(file_system.committed.count("\\mstext.htm"), 1u);
}

// 表 is 0x95 0x5C and ソ 0x83 0x5C in code page 932: brenfold-legacy's names are these bytes.
TEST(WindowsRules, LegacyFindsDelimitersCharacterByCharacterInCodePage932) {
  FakeFileSystem file_system(
      platform::WithLeadBytes(platform::kWindowsPathRules, CodePage("windows-31j")));
  file_system.AddFile("C:\\t\\\x83\x5C\\\x95\x5C.txt", "\x95\x5C\r\n");  // ソ\表.txt
  file_system.AddFile("C:\\t\\\x83\x5C.htm", "12");                      // ソ.htm
  file_system.AddFolder("C:\\out");
  const Core core(kBrenfoldLegacy, file_system, "windows-31j", "ja_JP.UTF-8",
                  platform::kWindowsPathRules);
  Found found;
  FindTextFiles(core, "C:\\t", "", found);
  ASSERT_EQ(found, (Found{"\\\x83\x5C\\\x95\x5C.txt", "\\\x83\x5C.htm"}));
  ASSERT_TRUE(MakeIndexFile(core, FoundListOf(found), "C:\\t", "C:\\out", PageForm::kClassic));
  const std::string& page = file_system.committed.at("C:\\out\\mstext.htm");
  // The whole name is shown, and the link escapes the UTF-8 of each character, which is what
  // a browser makes of an escape; a character's second byte is not taken for a separator.
  EXPECT_NE(
      page.find("<a href=\"..\\t\\%E3%82%BD\\%E8%A1%A8.txt\"> \x95\x5C.txt </a> -- size = 4Byte\r\n"
                "<p class=\"prev\">\r\n\x95\x5C<br>\r\n</p>\r\n"),
      std::string::npos)
      << page;
  EXPECT_NE(page.find("<a href=\"..\\t\\%E3%82%BD.htm\"> \x83\x5C.htm </a> -- size = 2Byte\r\n"),
            std::string::npos);
}

// brenfold-legacy lists names in the code page, which gives '?' or a look-alike for what it
// cannot spell: café.txt lists as cafe.txt beside a cafe.txt of its own, sub表示 as sub??.
// Such an entry shows as listed but is linked, sized, read and entered by its short name.
class NamesNotTheirOwn : public ::testing::Test {
 protected:
  FakeFileSystem fs{platform::kWindowsPathRules};
  void SetUp() override {
    fs.AddFile("C:\\t\\cafe.txt", "plain\r\n");
    fs.AddFile("C:\\t\\CAF_~CRT.TXT", "acute\r\n");
    fs.ListWithNameNotItsOwn("C:\\t\\CAF_~CRT.TXT", "cafe.txt");
    fs.AddFile("C:\\t\\SUB_~OAH\\__~~~2CT.TXT", "nihon\r\n");
    fs.ListWithNameNotItsOwn("C:\\t\\SUB_~OAH", "sub??");
    fs.ListWithNameNotItsOwn("C:\\t\\SUB_~OAH\\__~~~2CT.TXT", "??.txt");
    // sub日本 shows as sub?? too, but is another folder.
    fs.AddFile("C:\\t\\SUB_~ABC\\b.htm", "12");
    fs.ListWithNameNotItsOwn("C:\\t\\SUB_~ABC", "sub??");
    fs.AddFolder("C:\\out");
  }
  const std::string& Page() { return fs.committed.at("C:\\out\\mstext.htm"); }
};

TEST_F(NamesNotTheirOwn, ShowAsListedAndAreReachedByTheirShortNames) {
  const struct {
    const Variant& variant;
    Found box;
  } cases[] = {
      {kBrenfoldLegacy, {"\\cafe.txt", "\\cafe.txt", "\\sub??\\??.txt", "\\sub??\\b.htm"}},
      {kBrenfold, {"\\sub??\\??.txt", "\\sub??\\b.htm", "\\cafe.txt", "\\cafe.txt"}},
  };
  for (const auto& c : cases) {
    for (unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE(std::string(c.variant.program_name) + ", " + std::to_string(threads));
      Core core(c.variant, fs, "windows-1252", "en_US.UTF-8", platform::kWindowsPathRules);
      core.threads(threads);
      RecordingWindow window("C:\\t", "C:\\out");
      ASSERT_EQ(MakeIndex(core, window).result, MakeIndexOutcome::Result::kWritten);
      EXPECT_EQ(window.box, c.box);
      for (const char* entry : {
               "<a href=\"..\\t\\cafe.txt\"> cafe.txt </a> -- size = 7Byte\r\n"
               "<p class=\"prev\">\r\nplain<br>\r\n",
               "<a href=\"..\\t\\CAF_~CRT.TXT\"> cafe.txt </a> -- size = 7Byte\r\n"
               "<p class=\"prev\">\r\nacute<br>\r\n",
               "<a href=\"..\\t\\SUB_~OAH\\__~~~2CT.TXT\"> ??.txt </a> -- size = 7Byte\r\n"
               "<p class=\"prev\">\r\nnihon<br>\r\n",
               "<a href=\"..\\t\\SUB_~ABC\\b.htm\"> b.htm </a> -- size = 2Byte\r\n",
           }) {
        EXPECT_NE(Page().find(entry), std::string::npos) << entry << "\n" << Page();
      }
    }
  }
}

// The searchable page links folders and names alike, and keeps two folders that show alike
// apart.
TEST_F(NamesNotTheirOwn, TheSearchablePageLinksThemAlike) {
  Core core(kBrenfoldLegacy, fs, "windows-1252", "en_US.UTF-8", platform::kWindowsPathRules);
  RecordingWindow window("C:\\t", "C:\\out");
  ASSERT_EQ(MakeIndex(core, window, PageForm::kSearchable).result,
            MakeIndexOutcome::Result::kWritten);
  const auto element = [this](std::string_view opening) {
    const std::size_t data = Page().find(opening) + opening.size();
    return Page().substr(data, Page().find("</script>", data) - data);
  };
  EXPECT_EQ(element("<script type=\"text/plain\" id=\"folders\">\r\n"),
            "3\t4\t8192\r\n"
            "\\\t..\\t\\\r\n"
            "\\sub??\\\t..\\t\\SUB_~OAH\\\r\n"
            "\\sub??\\\t..\\t\\SUB_~ABC\\\r\n");
  EXPECT_EQ(element("<script type=\"text/plain\" class=\"entries\">\r\n"),
            "0\t7\t\t\tcafe.txt\tplain\t\r\n"
            "\t7\t\tCAF_~CRT.TXT\tcafe.txt\tacute\t\r\n"
            "1\t7\t\t__~~~2CT.TXT\t??.txt\tnihon\t\r\n"
            "2\t2\t\t\tb.htm\t\r\n");
  // Ranks by name: ??.txt, b.htm, then the two cafe.txt in found order.
  EXPECT_EQ(element("<script type=\"text/plain\" id=\"ranks\">\r\n"), "2 3 0 1\r\n");
}

}  // namespace
}  // namespace brenfold
