/*
 * Runs the whole full-text indexing over small trees written to a temporary folder and checks what
 * lands on disk: query answers, excerpts, the page, the shard files and how long they stay.
 * RunFullText indexes dir/text into an output folder, and FullTextFolder then reads the result
 * back from there, so a run has to come first. Queries answer with document numbers, and
 * DocumentsOf finds the number of a path by scanning the same text folder again. That works only
 * while the folder is unchanged since the run and both scans give the same order.
 */
#include "indexing/full_text_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "indexing/find_text_files.h"
#include "indexing/full_text/words.h"
#include "indexing/make_index.h"
#include "indexing/searchable_page.h"
#include "support/core.h"
#include "support/full_text_folder.h"
#include "support/recording_run.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using test_support::FullTextFolder;
using testing::Core;
using testing::RecordingRun;
using testing::RecordingWindow;
using testing::TempDir;
using Documents = std::set<std::uint32_t>;

// Runs brenfold --full-text of dir/text into dir/OUT.
MakeIndexOutcome RunFullText(const TempDir& dir, unsigned threads = 2,
                             const std::string& out = "out", RecordingRun* observer = nullptr) {
  // The file system, core and window are made anew for each call, so repeated runs into one
  // folder, as in the generations test, meet only through what is on disk.
  const auto file_system = platform::MakeNativeFileSystem();
  Core core(kBrenfold, *file_system);
  core.threads(threads);
  // create_directories accepts a folder that already exists, so a test can run into the same one
  // again. u8path takes the string as UTF-8 on every system.
  std::filesystem::create_directories(std::filesystem::u8path(dir / out));
  RecordingWindow window(dir / "text", dir / out);
  RecordingRun run;
  return MakeIndex(core, window, observer != nullptr ? *observer : run, PageForm::kFullText);
}

// Each entry path's document: its place in the page's list.
class DocumentNumbers {
 public:
  explicit DocumentNumbers(std::map<std::string, std::uint32_t> numbers)
      : numbers_(std::move(numbers)) {}
  std::uint32_t at(const std::string& path) const {
    const auto found = numbers_.find(path);
    if (found != numbers_.end()) return found->second;
    std::string listed;
    for (const auto& [name, number] : numbers_) listed += " " + name;
    // Records the failure and goes on, since the ASSERT macros return without a value and cannot
    // be used in a function that returns one. UINT32_MAX lies far beyond the document numbers of
    // these small trees, so it matches none by chance.
    ADD_FAILURE() << path << " is not in the list:" << listed;
    return UINT32_MAX;
  }
  std::size_t size() const { return numbers_.size(); }

 private:
  std::map<std::string, std::uint32_t> numbers_;
};

DocumentNumbers DocumentsOf(const TempDir& dir) {
  const auto file_system = platform::MakeNativeFileSystem();
  const Core core(kBrenfold, *file_system);
  FoundList found;
  FindTextFiles(core, dir / "text", "", found);
  std::map<std::string, std::uint32_t> documents;
  // The position in the scan is the document number: the first path found is 0, the next 1.
  // Sorting or filtering here would break the match with the index.
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::string path(found[i]);
    // Paths with backslashes are brought to forward slashes, so the tests can look up
    // "/sub/page.htm" on Windows too.
    for (char& c : path) c = c == '\\' ? '/' : c;
    documents[path] = static_cast<std::uint32_t>(i);
  }
  return DocumentNumbers(std::move(documents));
}

// Puts the byte order mark FF FE first, then each unit with its low byte first: U+65E5 becomes E5
// 65, and "B" becomes 42 00. A character outside the basic plane passes through as its two
// surrogate units.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The first part breaks "letter" with a quoted-printable soft line break, "=" at the line's end,
// so the word is found only if the break is removed before the text is split into words. The
// second part is base64, so its words show only after decoding.
constexpr std::string_view kMht =
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related; boundary=\"XX\"\r\n"
    "\r\n"
    "--XX\r\n"
    "Content-Type: text/html; charset=\"utf-8\"\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "<p>Archived lett=\r\ner about gardens</p>\r\n"
    "--XX\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "cGxhaW4gd2F0ZXJpbmcgbm90ZXM=\r\n"  // "plain watering notes"
    "--XX--\r\n";

class FullTextTree : public ::testing::Test {
 protected:
  // Runs before each TEST_F on a fresh fixture, so every test has its own folder and has to do its
  // own indexing run.
  void SetUp() override {
    dir.Write("text/a.txt", "The meeting moved to Friday.\nSee you then.\n");
    dir.Write("text/sub/utf16.txt", Utf16Le(u"Budget report for March"));
    // "tomorrow" is split by an inline tag and must still come out as one word, while the words in
    // the style, the script and the comment must not come out at all.
    dir.Write("text/sub/page.htm",
              "<html><head><title>Quarterly plan</title><style>.hidden{color:red}</style>"
              "<script>var secretcode = 1;</script></head><body><p>Launch &amp; "
              "landing <b>tomor</b>row</p><!-- commentword --></body></html>");
    dir.Write("text/sub/deep/archive.mht", kMht);
    dir.Write("text/jp.txt", "東京都の会議は金曜日です。");
    // NUL bytes and a byte that is no UTF-8: its character set is the system's guess.
    dir.Write("text/zeros.txt", std::string("alpha\0\x01\x02 gamma\xff"
                                            " delta",
                                            21));
    // 400 words with a space after each, or a full stop and line break where i is a multiple of 9.
    // That makes 3135 bytes, about three times the excerpt bound of 1024, so "word399" can be
    // found only if the index covers the text beyond the excerpt.
    std::string long_text;
    for (int i = 0; i < 400; ++i) long_text += "word" + std::to_string(i) + (i % 9 ? " " : ".\n");
    dir.Write("text/long.txt", long_text);
    // Longer than the bound and without a character of no word in it.
    std::string han;
    // Each of these characters takes three bytes in UTF-8, so the 500 of them make 1500 bytes with
    // no space to cut at.
    for (int i = 0; i < 500; ++i) han += "漢";
    dir.Write("text/cjk.txt", han);
  }
  TempDir dir;
};

TEST_F(FullTextTree, AnswersWordsPrefixesAndPhrasesFromEachKindOfFile) {
  ASSERT_EQ(RunFullText(dir).result, MakeIndexOutcome::Result::kWritten);
  const auto document = DocumentsOf(dir);
  const FullTextFolder index(dir);
  // The counts agree only if every file found has a document, including those with odd bytes such
  // as zeros.txt.
  EXPECT_EQ(index.documents, document.size());
  const std::uint32_t a = document.at("/a.txt");
  const std::uint32_t htm = document.at("/sub/page.htm");
  const std::uint32_t mht = document.at("/sub/deep/archive.mht");
  const std::uint32_t jp = document.at("/jp.txt");
  enum How { kWord, kPrefix, kPhrase };
  const struct {
    const char* query;
    How how;
    Documents expected;
  } cases[] = {
      {"meeting", kWord, {a}},
      {"fri", kPrefix, {a}},
      {"fri", kWord, {}},
      {"moved to friday", kPhrase, {a}},
      {"friday moved", kPhrase, {}},
      {"budget", kWord, {document.at("/sub/utf16.txt")}},
      {"report for march", kPhrase, {document.at("/sub/utf16.txt")}},
      // An .htm's text, its title too, but nothing of its tags, style, script or comments.
      {"quarterly", kWord, {htm}},
      {"launch landing tomorrow", kPhrase, {htm}},
      {"secretcode", kWord, {}},
      {"hidden", kWord, {}},
      {"commentword", kWord, {}},
      {"html", kWord, {}},
      // Both parts of an .mht, decoded.
      {"archived letter about gardens", kPhrase, {mht}},
      {"watering", kWord, {mht}},
      // Han and kana as pairs.
      {"東京", kWord, {jp}},
      {"東京都", kPhrase, {jp}},
      {"金曜日", kPhrase, {jp}},
      {"word399", kWord, {document.at("/long.txt")}},
  };
  // The same text can give different answers by kind of query: "fri" finds a.txt as a prefix but
  // nothing as a word, and "friday moved" finds nothing as a phrase because the words stand in the
  // other order.
  for (const auto& c : cases) {
    const Documents found = c.how == kWord     ? index.Word(c.query)
                            : c.how == kPrefix ? index.Prefix(c.query)
                                               : index.Phrase(c.query);
    EXPECT_EQ(found, c.expected) << c.query;
  }
}

TEST_F(FullTextTree, EachDocumentsLengthAndExcerptAgreeWithItsWords) {
  ASSERT_EQ(RunFullText(dir).result, MakeIndexOutcome::Result::kWritten);
  const FullTextFolder index(dir);
  EXPECT_EQ(index.excerpt_bytes, 1024u);
  for (std::uint32_t document = 0; document < index.documents; ++document) {
    const std::vector<std::string> words = index.WordsAt(document);
    EXPECT_EQ(index.lengths[document], words.size()) << document;
    const std::string& excerpt = index.Excerpt(document);
    EXPECT_LE(excerpt.size(), index.excerpt_bytes);
    // The excerpt is split again by the indexer's own word rule. A cut inside a word, such as
    // "word14" left of "word145", would give a word that differs from the document's and fail the
    // comparison below.
    const std::vector<std::string> excerpt_words = full_text::WordsOf(excerpt);
    // Has to stop the test on failure: the three-iterator std::equal below reads as many entries
    // of words as the excerpt has, and would run past the end if the excerpt had more.
    ASSERT_LE(excerpt_words.size(), words.size()) << excerpt;
    EXPECT_TRUE(std::equal(excerpt_words.begin(), excerpt_words.end(), words.begin()))
        << "the excerpt's words are the document's first: " << excerpt;
  }
  const auto document = DocumentsOf(dir);
  // The text is 43 bytes long, well under the bound, so it is kept whole with its line breaks.
  EXPECT_EQ(index.Excerpt(document.at("/a.txt")), "The meeting moved to Friday.\nSee you then.\n");
  // Where the text is longer than the bound, up to a character of no word.
  const std::string& cut = index.Excerpt(document.at("/long.txt"));
  // A word and its separator take at most 9 bytes in this text, so cutting back from 1024 to the
  // nearest separator still leaves more than 1000.
  EXPECT_GT(cut.size(), 1000u);
  EXPECT_TRUE(cut.back() == ' ' || cut.back() == '\n') << cut;
  // The parts of an .mht stand apart.
  EXPECT_EQ(index.Excerpt(document.at("/sub/deep/archive.mht")),
            "Archived letter about gardens\n\nplain watering notes\n");
}

TEST_F(FullTextTree, ThePageIsTheSearchableOneWithTheDirectoryAndTheSearchScript) {
  ASSERT_EQ(RunFullText(dir).result, MakeIndexOutcome::Result::kWritten);
  const FullTextFolder index(dir);
  const std::string& page = index.page();
  const std::size_t ranks = page.find("<script type=\"text/plain\" id=\"ranks\">");
  const std::size_t directory = page.find("<script type=\"text/plain\" id=\"full-text\">");
  const std::size_t first_script = page.find("<script>\r\n");
  // Only this position needs its own check for npos. As npos is the largest value, a missing
  // directory fails the second comparison, and a missing first script makes the later search start
  // at 0 and find nothing.
  ASSERT_NE(ranks, std::string::npos);
  EXPECT_LT(ranks, directory);
  EXPECT_LT(directory, first_script);
  // Starts one character after the first match so that the same tag is not found again; a second
  // script has to follow it.
  EXPECT_NE(page.find("<script>\r\n", first_script + 1), std::string::npos);
  EXPECT_NE(page.find(searchable_page::ContentSecurityPolicy(true)), std::string::npos);
  // The folder holds the shards the page names and the bookkeeping, nothing else.
  std::vector<std::string> expected(index.files.begin(), index.files.end());
  // Appending breaks the sorted order, and vectors compare element by element, so the list is
  // sorted again before the comparison.
  expected.push_back("generations");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testing::NamesIn(dir / "out/mstext.files"), expected);
}

TEST(FullTextThreads, TheIndexFolderIsTheSameOnAnyNumberOfThreads) {
  TempDir dir;
  // The contents follow from i alone, with 1 to 23 words per file and many words shared between
  // files. File 24, for example, is f7/d24.txt and holds "w168 w181 ".
  for (int i = 0; i < 1100; ++i) {
    std::string text;
    for (int j = 0; j <= i % 23; ++j) text += "w" + std::to_string((i * 7 + j * 13) % 301) + ' ';
    dir.Write("text/f" + std::to_string(i % 17) + "/d" + std::to_string(i) + ".txt", text);
  }
  std::map<std::string, std::string> first;
  for (const unsigned threads : {1u, 2u, 8u}) {
    // Each thread count writes to a folder of its own. A second run into the same folder would be
    // its next generation and keep the earlier shards, so the folders could not be compared.
    const std::string out = "out" + std::to_string(threads);
    ASSERT_EQ(RunFullText(dir, threads, out).result, MakeIndexOutcome::Result::kWritten);
    std::map<std::string, std::string> files;
    for (const std::string& name : testing::NamesIn(dir / (out + "/mstext.files"))) {
      files[name] = testing::ReadFile(dir / (out + "/mstext.files/" + name));
    }
    const FullTextFolder index(dir, out);
    EXPECT_GT(index.lines.size(), 9u) << "excerpts in several shards";
    // The whole page is compared as well, under a key of its own beside the shard names.
    files["directory"] = testing::ReadFile(dir / (out + "/mstext.htm"));
    // The run on one thread comes first and is the reference for the other two.
    if (first.empty()) {
      first = files;
    } else {
      EXPECT_EQ(files, first) << threads << " threads";
    }
  }
}

// Shards named by the page stay until the run after next; a run that fails leaves the old
// page and all of them.
TEST(FullTextGenerations, ARunKeepsThePreviousShardsAndAFailedOneLeavesTheOldPair) {
  TempDir dir;
  std::vector<std::set<std::string>> named;
  for (int run = 1; run <= 3; ++run) {
    // Only a.txt changes from run to run, so each run has something new to write while b.txt gives
    // the same words again.
    dir.Write("text/a.txt", "run number " + std::to_string(run) + " of the test");
    dir.Write("text/b.txt", "unchanged text");
    ASSERT_EQ(RunFullText(dir).result, MakeIndexOutcome::Result::kWritten);
    const FullTextFolder index(dir);
    EXPECT_EQ(index.generation, static_cast<std::uint64_t>(run));
    named.push_back(index.files);
  }
  const std::vector<std::string> names = testing::NamesIn(dir / "out/mstext.files");
  const std::set<std::string> present(names.begin(), names.end());
  // The shards of runs 2 and 3 must be there, a shard named by both counting once, and nothing
  // that only run 1 named.
  std::set<std::string> expected = named[1];
  expected.insert(named[2].begin(), named[2].end());
  expected.insert("generations");
  EXPECT_EQ(present, expected) << "the first run's own shards are gone";

  // A page that cannot be replaced: the new shards are written, the old pair stays whole.
  const std::string page_path = dir / "out/mstext.htm";
  const std::string old_page = testing::ReadFile(page_path);
  namespace fs = std::filesystem;
  const fs::path page(fs::u8path(page_path));
  fs::permissions(page, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // New text gives the failing run different shards to write, so the checks below would notice if
  // they took the place of the old ones.
  dir.Write("text/a.txt", "a run that fails");
  EXPECT_EQ(RunFullText(dir).result, MakeIndexOutcome::Result::kOutputError);
  fs::permissions(page, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(testing::ReadFile(page_path), old_page);
  const FullTextFolder index(dir);  // its shards all there, their digests right
  EXPECT_EQ(index.files, named[2]);
  // Nothing may be left beside the page and its folder, such as a partly written new page.
  for (const std::string& name : testing::NamesIn(dir / "out")) {
    EXPECT_TRUE(name == "mstext.htm" || name == "mstext.files") << name;
  }
}

// What cannot be read is named and the rest indexed; no input stops the run.
TEST(FullTextBadInput, BrokenAndOddFilesAreIndexedAsFarAsTheyGo) {
  TempDir dir;
  // The quote in the tag is never closed, so only "unclosed", which stands before the tag, is sure
  // to be text, and it is the word looked up below.
  dir.Write("text/broken.htm", "<p>unclosed <b attr='x>words <scr");
  dir.Write("text/tags.html", "<<<>>><!-- never ends... hidden");
  // The archive ends without its closing boundary, and "!!" inside the base64 is not in that
  // alphabet.
  dir.Write("text/cut.mht",
            "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n--B\r\n"
            "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\nd2Vs!!bG9z");
  std::string binary;
  // As 37 and 256 have no common factor, every 256 bytes in a row hold each byte value once, and
  // 70000 bytes go through that cycle 273 times and a bit more.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 37) % 256);
  dir.Write("text/binary.txt", binary);
  dir.Write("text/after.txt", "still indexed");
  ASSERT_EQ(RunFullText(dir).result, MakeIndexOutcome::Result::kWritten);
  const FullTextFolder index(dir);
  const auto document = DocumentsOf(dir);
  // The set must match exactly, so the word has to come from this file and from none of the
  // damaged ones.
  EXPECT_EQ(index.Word("indexed"), Documents{document.at("/after.txt")});
  EXPECT_EQ(index.Word("unclosed"), Documents{document.at("/broken.htm")});
}

}  // namespace
}  // namespace brenfold

namespace brenfold {
namespace {

// Text that every system reads in the same character set gives the same index: its
// directory, which names every shard by its digest, is fixed here for Linux and Windows.
TEST(FullTextEverySystem, TheSameTreeGivesTheSameIndex) {
  TempDir dir;
  // Each file here is valid UTF-8 or declares its character set by a mark, a meta tag or a part
  // header. A file like zeros.txt, left to the system's guess, could give another index on another
  // system.
  dir.Write("text/a.txt", "Plain UTF-8: caf\xC3\xA9 na\xC3\xAFve \xE6\x9D\xB1\xE4\xBA\xAC\n");
  dir.Write("text/b.txt", "\xEF\xBB\xBFWith its mark, and more words\r\n");
  dir.Write("text/c.txt", Utf16Le(u"UTF-16 text \u65E5\u672C\u8A9E"));
  dir.Write("text/d/e.htm",
            "<html><head><meta charset=\"utf-8\"><title>A title</title></head>"
            "<body><p>Paragraph &eacute; &#x263A; one</p><p>two</p></body></html>");
  dir.Write("text/d/f.mht", kMht);
  ASSERT_EQ(RunFullText(dir, 2).result, MakeIndexOutcome::Result::kWritten);
  const FullTextFolder index(dir);
  std::string directory;
  for (const std::string& line : index.lines) directory += line + '\n';
  // As the directory names the shards by digest, a change in any shard's bytes changes this value
  // too. An intended change to the format, the word rule or the texts above needs a new value, the
  // same on both systems; the directory is printed on failure to show which lines differ.
  EXPECT_EQ(Sha256Hex(directory),
            "dc72d3f487a0d964e5f9e6e6f7167bafdcd9e47089001db8a3b3f4f501ae4dcd")
      << directory;
}

}  // namespace
}  // namespace brenfold
