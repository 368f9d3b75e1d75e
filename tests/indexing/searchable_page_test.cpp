#include "indexing/searchable_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexing/make_index_file.h"
#include "indexing/preview_bound.h"
#include "support/classic_page_fixture.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/found_list_of.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::Entries;
using testing::FakeFileSystem;
using testing::FoundListOf;

// The text of the page's data: its folders, then its blocks of entries, each marked by
// "[block]\r\n", then its ranks after "[ranks]\r\n", without their tags.
std::string DataOf(const std::string& page) {
  const std::string folders = "<script type=\"text/plain\" id=\"folders\">\r\n";
  const std::string block = "<script type=\"text/plain\" class=\"entries\">\r\n";
  std::size_t begin = page.find(folders);
  if (begin == std::string::npos) return "(no folders)";
  begin += folders.size();
  std::string data = page.substr(begin, page.find("</script>", begin) - begin);
  for (std::size_t at = page.find(block); at != std::string::npos; at = page.find(block, at)) {
    at += block.size();
    data += "[block]\r\n" + page.substr(at, page.find("</script>", at) - at);
  }
  const std::string ranks = "<script type=\"text/plain\" id=\"ranks\">\r\n";
  const std::size_t at = page.find(ranks);
  if (at == std::string::npos) return data + "(no ranks)";
  return data + "[ranks]\r\n" +
         page.substr(at + ranks.size(), page.find("</script>", at) - at - ranks.size());
}

TEST(SearchablePageField, ControlsBecomeReferencesAndLineEndsTabs) {
  struct Case {
    std::string page_text;
    std::string field;
  };
  // A complete br tag becomes a tab, so a tab in the text has to become a reference or it would
  // pass for a line end; a br without its closing bracket is plain text. The text with the NUL is
  // given its length, 12, because a string made from the bare literal would stop at the NUL. Its
  // literal is split so that the d and e of "del" are not read as further digits of the \x01
  // escape.
  const std::vector<Case> cases = {
      {"plain name.txt", "plain name.txt"},
      {"a &amp; b &lt;i&gt; &quot;q&quot; &#128512;",
       "a &amp; b &lt;i&gt; &quot;q&quot; &#128512;"},
      {"tab\there", "tab&#9;here"},
      {"lf&#10;cr&#13;", "lf&#10;cr&#13;"},
      {std::string("nul\0one\x01"
                   "del\x7f",
                   12),
       "nul&#0;one&#1;del&#127;"},
      {"L1<br>L2<br>", "L1\tL2\t"},
      {"<br><br>", "\t\t"},
      {"<br", "&lt;br"},
      {"caf\xC3\xA9 \xC6\xFC\xCB\xDC", "caf\xC3\xA9 \xC6\xFC\xCB\xDC"},  // UTF-8 and EUC-JP bytes
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string field;
    searchable_page::AppendField(field, c.page_text);
    EXPECT_EQ(field, c.field) << c.page_text;
  }
}

TEST(SearchablePageField, Base64OfDigests) {
  EXPECT_EQ(searchable_page::Base64OfHex(""), "");
  // One byte leaves two padding signs, two bytes leave one, three bytes none; the hex digits may
  // be in either letter case.
  EXPECT_EQ(searchable_page::Base64OfHex("66"), "Zg==");
  EXPECT_EQ(searchable_page::Base64OfHex("666F"), "Zm8=");
  EXPECT_EQ(searchable_page::Base64OfHex("666f6f"), "Zm9v");
  // SHA-256 of nothing.
  EXPECT_EQ(searchable_page::Base64OfHex(
                "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"),
            "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  EXPECT_NE(searchable_page::ContentSecurityPolicy().find("script-src 'sha256-"),
            std::string::npos);
}

class SearchablePage : public ::testing::Test {
 protected:
  FakeFileSystem fake;
  void SetUp() override { fake.AddFolder("/out"); }
  std::string Write(const std::vector<std::string>& found, unsigned threads = 1,
                    std::string_view charset = "UTF-8") {
    Core core(kBrenfold, fake, charset);
    core.threads(threads);
    EXPECT_TRUE(MakeIndexFile(core, FoundListOf(found), "/t", "/out", PageForm::kSearchable));
    return fake.committed["/out/mstext.htm"];
  }
};

TEST_F(SearchablePage, FoldersOnceAndEachEntryItsFieldsAsThePageTextHasThem) {
  fake.AddFile("/t/sub/a.txt", "first\r\nsecond\r\n\r\nafter");
  fake.AddFile("/t/sub/b & c.htm", "12345");
  fake.AddFile("/t/x/<script> <!--.txt", "<script>alert(1)</script>\r\n<!-- x -->\r\n");
  fake.AddFile("/t/100% #1?.txt", "tab\there\r\n");
  fake.AddFolder("/t/folder.txt");
  fake.SetModified("/t/sub/a.txt", 1'700'000'000'999'999'999);  // 2023-11-14 22:13:20 UTC
  fake.SetModified("/t/sub/b & c.htm", -1);                     // just before 1970
  const std::string page = Write(
      {"/sub/a.txt", "/sub/b & c.htm", "/x/<script> <!--.txt", "/100% #1?.txt", "/folder.txt"});
  // Sizes, times (1,700,000,000 s is base 36 "s44we8") and ranks in base 36; the ranks
  // order the names as the collation does: <script> <!--.txt, 100% #1?.txt, a.txt,
  // b & c.htm, folder.txt. A folder has no size to tell.
  EXPECT_EQ(DataOf(page),
            "3\t5\t8192\r\n"
            "/sub/\t../t/sub/\r\n"
            "/x/\t../t/x/\r\n"
            "/\t../t/\r\n"
            "[block]\r\n"
            "0\tm\ts44we8\t\ta.txt\tfirst\tsecond\t\r\n"
            "\t5\t-1\t\tb &amp; c.htm\t\r\n"
            "1\t13\t\t\t&lt;script&gt; &lt;!--.txt\t&lt;script&gt;alert(1)&lt;/script&gt;\t"
            "&lt;!-- x --&gt;\t\r\n"
            "2\ta\t\t100%25 %231%3F.txt\t100% #1?.txt\ttab&#9;here\t\r\n"
            "\t\t\t\tfolder.txt\t\r\n"
            "[ranks]\r\n"
            "2 3 0 1 4\r\n");
  // Nothing of the data can end its element or open a comment there.
  EXPECT_EQ(DataOf(page).find('<'), std::string::npos);
  // The page stays in CR LF lines with its policy in its head.
  EXPECT_EQ(
      page.rfind(
          "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta http-equiv=\"Content-Type\" "
          "content=\"text/html; charset=UTF-8\">\r\n<meta "
          "http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; ",
          0),
      0u);
  for (std::size_t at = page.find('\n'); at != std::string::npos; at = page.find('\n', at + 1)) {
    ASSERT_EQ(page[at - 1], '\r') << at;
  }
  // The title names the text folder.
  EXPECT_NE(page.find("<title>\r\nt &#8212; TEXT File Index\r\n</title>\r\n"), std::string::npos);
}

TEST_F(SearchablePage, LinksAreTheClassicPagesAndNamesItsShownText) {
  // Names the code page cannot hold, and a name whose bytes are no UTF-8 but Latin-1,
  // which shows as its letters there while its link keeps its bytes.
  fake.AddFile("/t/\xE6\x97\xA5\xE6\x9C\xAC/caf\xC3\xA9 \xF0\x9F\x93\x84.htm");
  fake.AddFile("/t/caf\xE9.htm");
  const std::string page =
      Write({"/\xE6\x97\xA5\xE6\x9C\xAC/caf\xC3\xA9 \xF0\x9F\x93\x84.htm", "/caf\xE9.htm"}, 1,
            "ISO-8859-1");
  // The page is written beside the text folder: each folder's link is the way there.
  EXPECT_EQ(DataOf(page),
            "2\t2\t8192\r\n"
            "/&#26085;&#26412;/\t../t/%E6%97%A5%E6%9C%AC/\r\n"
            "/\t../t/\r\n"
            "[block]\r\n"
            "0\t0\t\tcaf%C3%A9 %F0%9F%93%84.htm\tcaf\xE9 &#128196;.htm\t\r\n"
            "1\t0\t\tcaf%E9.htm\tcaf\xE9.htm\t\r\n"
            "[ranks]\r\n"
            "0 1\r\n");
  Core core(kBrenfold, fake, "ISO-8859-1");
  ASSERT_TRUE(MakeIndexFile(
      core, Entries({"/\xE6\x97\xA5\xE6\x9C\xAC/caf\xC3\xA9 \xF0\x9F\x93\x84.htm", "/caf\xE9.htm"}),
      "/t", "/out", PageForm::kClassic));
  const std::string& classic = fake.committed["/out/mstext.htm"];
  EXPECT_NE(classic.find("<a href=\"../t/%E6%97%A5%E6%9C%AC/caf%C3%A9 %F0%9F%93%84.htm\"> caf\xE9 "
                         "&#128196;.htm </a>"),
            std::string::npos);
  EXPECT_NE(classic.find("<a href=\"../t/caf%E9.htm\"> caf\xE9.htm </a>"), std::string::npos);
}

// Folders and names in EUC-JP (日本/日本.htm) show as their characters in an EUC-JP page.
TEST_F(SearchablePage, NamesInTheLocalesOwnCharacterSetShowAsItsCharacters) {
  fake.AddFile("/t/\xC6\xFC\xCB\xDC/\xC6\xFC\xCB\xDC.htm");
  EXPECT_EQ(DataOf(Write({"/\xC6\xFC\xCB\xDC/\xC6\xFC\xCB\xDC.htm"}, 1, "EUC-JP")),
            "1\t1\t8192\r\n"
            "/\xC6\xFC\xCB\xDC/\t../t/%C6%FC%CB%DC/\r\n"
            "[block]\r\n"
            "0\t0\t\t%C6%FC%CB%DC.htm\t\xC6\xFC\xCB\xDC.htm\t\r\n"
            "[ranks]\r\n"
            "0\r\n");
}

// More entries than a block holds: the next block's first entry names its folder again.
TEST_F(SearchablePage, ThePageIsTheSameOnAnyNumberOfThreads) {
  std::vector<std::string> found;
  for (int i = 0; i < 8300; ++i) {
    const std::string entry =
        "/f" + std::to_string(i / 37) + "/n" + std::to_string(i) + (i % 3 == 0 ? ".htm" : ".txt");
    fake.AddFile("/t" + entry, "line of " + std::to_string(i) + "\r\n<b>\r\n");
    found.push_back(entry);
  }
  const std::string one = Write(found, 1);
  EXPECT_EQ(Write(found, 8), one);
  EXPECT_EQ(Write(found, 3), one);
  const std::string data = DataOf(one);
  EXPECT_NE(data.find("[block]\r\n221\tj\t\t\tn8192.txt\t"), std::string::npos);
  // The ranks, a line a block: n0 ... n8299 in that order ("n10" after "n9"), so each its
  // own place: 8192 is base 36 "6bk".
  const std::string ranks = data.substr(data.find("[ranks]\r\n") + 9);
  EXPECT_EQ(ranks.substr(0, 12), "0 1 2 3 4 5 ");
  EXPECT_NE(ranks.find(" 6bj\r\n6bk 6bl "), std::string::npos);
  EXPECT_NE(DataOf(one).find("\tg\t\t\tn2.txt\tline of 2\t&lt;b&gt;\t\r\n"), std::string::npos);
}

// A preview line of megabytes is cut at the bound with "…", and its file read no further
// than that (a read that fails past it does not count); one whose read fails before it
// leaves the empty preview, as in the classic page. The same on every number of threads.
TEST_F(SearchablePage, PreviewsAreCutAtTheirBoundAndReadFailuresLeaveNone) {
  std::string line(4 * 1024 * 1024, 'x');
  for (std::size_t i = 0; i < line.size(); i += 1000) line[i] = '\t';
  std::string cut;  // the first kDataPreviewCharacters characters, as a field
  for (std::size_t i = 0; i < kDataPreviewCharacters; ++i) {
    cut += line[i] == '\t' ? "&#9;" : std::string(1, line[i]);
  }
  fake.AddFile("/t/a.txt", "A\r\n");
  fake.AddFile("/t/big.txt", line + "\r\nL2\r\n");
  fake.FailReadsAfter("/t/big.txt", 64 * 1024);
  // A first block of CRs, which show as nothing, then a read that fails.
  fake.AddFile("/t/bad.txt", std::string(20000, '\r') + std::string(3000, 'y') + "\r\n");
  fake.FailReadsAfter("/t/bad.txt", 16 * 1024);
  // Lines that reach the bound together: the line past it goes, the mark ends the last.
  fake.AddFile("/t/lines.txt",
               std::string(1000, 'a') + "\r\n" + std::string(24, 'b') + "\r\nccc\r\n");
  fake.AddFile("/t/z.txt", "Z\r\n");
  const std::vector<std::string> found = {"/a.txt", "/big.txt", "/bad.txt", "/lines.txt", "/z.txt"};
  for (unsigned threads : {1u, 4u}) {
    const std::string data = DataOf(Write(found, threads));
    EXPECT_NE(data.find("\tbig.txt\t" + cut + "&#8230;\t\r\n"), std::string::npos) << threads;
    EXPECT_NE(data.find("\tbad.txt\t\r\n"), std::string::npos) << threads;
    EXPECT_NE(data.find("\tlines.txt\t" + std::string(1000, 'a') + "\t" + std::string(24, 'b') +
                        "&#8230;\t\r\n"),
              std::string::npos)
        << threads;
    EXPECT_NE(data.find("\tz.txt\tZ\t\r\n"), std::string::npos) << threads;
  }
}

}  // namespace
}  // namespace brenfold
