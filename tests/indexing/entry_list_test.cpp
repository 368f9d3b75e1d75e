/*
 * Runs MakeIndex over a fake file tree with an EntryList as the core's entry sink, and compares
 * what the list appends with whole expected records in NDJSON, CSV and bulk form. ListOf does the
 * wiring for most tests; the one with names that are not UTF-8 does its own, because it needs
 * another code page and locale. The sink has to be set before the run, and the held parts are read
 * after it. The preview bound, the time format and the digest are also called directly.
 */
#include "indexing/entry_list.h"

#include <gtest/gtest.h>

#include "indexing/entry_record.h"
#include "indexing/list_formats.h"
#include "indexing/make_index.h"
#include "indexing/preview_bound.h"
#include "indexing/sha256.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/recording_window.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::RecordingWindow;
using Lines = std::vector<std::string>;

// Keeps each Append as a part of its own, so the tests can count records and reach them by
// position. They rely on a record arriving in one call; only CSV puts a header before the first.
class HeldList final : public ListOutput {
 public:
  void Append(std::string_view text) override { parts.emplace_back(text); }
  Lines parts;  // the header, then each record's text
};

// The list of a run over `file_system`'s /t, in `format`.
Lines ListOf(FakeFileSystem& file_system, ListFormat format, const Variant& variant = kBrenfold,
             unsigned threads = 1, PageForm form = PageForm::kClassic) {
  Core core(variant, file_system);
  core.threads(threads);
  HeldList held;
  EntryList list(core, format, held);
  // Set before MakeIndex, which runs the scan that fills the list; `list` and `held` must both
  // live until it returns.
  core.set_entry_sink(&list);
  RecordingWindow window("/t", "/out");
  EXPECT_EQ(MakeIndex(core, window, form).result, MakeIndexOutcome::Result::kWritten);
  return held.parts;
}

// Every entry once, in the page's order, whatever the threads and the form; values that do
// not apply are null.
TEST(EntryList, EveryEntryInThePagesOrderWithWhatWasLookedUp) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/b.txt", "one\r\ntwo \"2\"\n\\tab\t\x01\n");
  file_system.AddFile("/t/s/a.htm", "<p>");
  file_system.SetModified("/t/s/a.htm", 1700000000123000000);
  file_system.AddFile("/t/e.txt");
  file_system.AddFolder("/t/f.txt");
  file_system.AddFolder("/out");
  // All these names have four digits, 1000 to 1299, so comparing digit by digit and comparing as
  // numbers give the same order, and one expected list serves both page forms.
  for (int i = 0; i < 300; ++i) file_system.AddFile("/t/many/" + std::to_string(1000 + i) + ".htm");
  Lines expected = {
      "{\"path\":\"s/a.htm\",\"raw\":null,\"name\":\"a.htm\",\"folder\":\"s\",\"size\":3,"
      "\"modified\":\"2023-11-14T22:13:20.123Z\",\"preview\":null,\"truncated\":null,"
      "\"encoding\":null}\n",
  };
  for (int i = 0; i < 300; ++i) {
    const std::string name = std::to_string(1000 + i) + ".htm";
    expected.push_back("{\"path\":\"many/" + name + "\",\"raw\":null,\"name\":\"" + name +
                       "\",\"folder\":\"many\",\"size\":0,\"modified\":null,\"preview\":null,"
                       "\"truncated\":null,\"encoding\":null}\n");
  }
  // The size counts the file's bytes, line ends included: 5 + 8 + 7 = 20. The preview leaves the
  // line ends out and escapes the quote, the backslash, the tab and the control character.
  expected.push_back(
      "{\"path\":\"b.txt\",\"raw\":null,\"name\":\"b.txt\",\"folder\":\"\",\"size\":20,"
      "\"modified\":null,\"preview\":[\"one\",\"two \\\"2\\\"\",\"\\\\tab\\t\\u0001\"],"
      "\"truncated\":false,\"encoding\":\"UTF-8\"}\n");
  // An empty file was still read, so its preview is an empty array and `truncated` is false; only
  // the encoding is null.
  expected.push_back(
      "{\"path\":\"e.txt\",\"raw\":null,\"name\":\"e.txt\",\"folder\":\"\",\"size\":0,"
      "\"modified\":null,\"preview\":[],\"truncated\":false,\"encoding\":null}\n");
  // f.txt is a folder, listed for its name. It has no size and no preview, so both are null,
  // unlike those of the empty file above.
  expected.push_back(
      "{\"path\":\"f.txt\",\"raw\":null,\"name\":\"f.txt\",\"folder\":\"\",\"size\":null,"
      "\"modified\":null,\"preview\":null,\"truncated\":null,\"encoding\":null}\n");
  for (const unsigned threads : {1u, 4u}) {
    for (const PageForm form : {PageForm::kClassic, PageForm::kSearchable}) {
      const Lines list = ListOf(file_system, ListFormat::kNdjson, kBrenfold, threads, form);
      ASSERT_EQ(list.size(), expected.size());
      for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i], expected[i]) << threads << " threads";
      }
    }
  }
}

TEST(EntryList, CsvHasAHeaderAndQuotesWhatWouldEndAField) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/a \"q\", b.txt", "x,y\r\nz\n");
  file_system.AddFolder("/out");
  // A quote inside a field is doubled and the field quoted. Null values and the empty folder both
  // come out as nothing between commas. Preview lines are joined by a bare LF although the file
  // has CR LF, while the record itself ends in CR LF.
  EXPECT_EQ(
      ListOf(file_system, ListFormat::kCsv),
      (Lines{"path,raw,name,folder,size,modified,preview,truncated,encoding\r\n",
             "\"a \"\"q\"\", b.txt\",,\"a \"\"q\"\", b.txt\",,7,,\"x,y\nz\",false,UTF-8\r\n"}));
}

// Each document after its action, whose id is the digest of the path.
TEST(EntryList, BulkPutsAnIndexActionWithTheDigestOfThePathBeforeEachDocument) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/s/a.htm", "12");
  file_system.AddFolder("/out");
  // The action and its document are expected as a single part, each ending in its own line feed.
  EXPECT_EQ(ListOf(file_system, ListFormat::kBulk),
            Lines{"{\"index\":{\"_id\":\"" + Sha256Hex("s/a.htm") +
                  "\"}}\n{\"path\":\"s/a.htm\",\"raw\":null,\"name\":\"a.htm\",\"folder\":\"s\","
                  "\"size\":2,\"modified\":null,\"preview\":null,\"truncated\":null,"
                  "\"encoding\":null}\n"});
}

// A name that is not UTF-8 reads as the page reads it; its own bytes go in `raw`, escaped so
// that they can be had back. brenfold-legacy's names are code page text.
TEST(EntryList, ANameThatIsNotItsOwnTextKeepsItsBytesInRaw) {
  FakeFileSystem file_system;
  file_system.AddFile("/t/\xE9t\xE9\\\xFF.htm");
  file_system.AddFolder("/out");
  const std::string path = "\xC3\xA9t\xC3\xA9\\\xC3\xBF.htm";  // été\ÿ.htm
  for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
    Core core(*variant, file_system, "ISO-8859-1", "en_US.UTF-8");
    HeldList held;
    EntryList list(core, ListFormat::kCsv, held);
    core.set_entry_sink(&list);
    RecordingWindow window("/t", "/out");
    MakeIndex(core, window);
    ASSERT_EQ(held.parts.size(), 2u);
    // The name's own backslash is doubled in `raw`, which tells it from the start of an escape
    // such as \xE9. The file lies at the root, so path and name are the same and the folder is
    // empty; the four fields after the size are null.
    EXPECT_EQ(held.parts[1], path + ",\\xE9t\\xE9\\\\\\xFF.htm," + path + ",,0,,,,\r\n");
  }
}

// The bound counts characters, not bytes or line ends; the line it falls in is cut there
// and ends in "…", and no line after it is kept.
TEST(EntryList, PreviewsAreBoundAsTheDataFormsBoundThem) {
  // `half` and `wide` fill the bound exactly only if it is an even number, which the rows with two
  // halves depend on.
  const std::string full(kDataPreviewCharacters, 'a');
  const std::string half(kDataPreviewCharacters / 2, 'b');
  const std::string wide(kDataPreviewCharacters / 2, 'c');
  // Each é is two bytes, so a count of bytes would cut this text halfway.
  std::string accents;
  for (std::size_t i = 0; i < kDataPreviewCharacters; ++i) accents += "\xC3\xA9";
  // An empty line after a full one costs no characters and stays. Where "more" follows, the full
  // line gets the "…" though it lost nothing itself, to show that a line was dropped.
  const struct {
    Lines lines;
    Lines bound;
    bool cut;
  } rows[] = {
      {{full}, {full}, false},
      {{half, "", half}, {half, "", half}, false},
      {{full + "a"}, {full + "\u2026"}, true},
      {{full, "more"}, {full + "\u2026"}, true},
      {{full, ""}, {full, ""}, false},
      {{half, wide + "cc", "more"}, {half, wide + "\u2026"}, true},
      {{accents + "\xC3\xA9"}, {accents + "\u2026"}, true},
  };
  for (const auto& row : rows) {
    // BoundPreviewLines changes the lines in place, so each row is copied first.
    Lines lines = row.lines;
    EXPECT_EQ(BoundPreviewLines(lines), row.cut);
    EXPECT_EQ(lines, row.bound);
  }
  // A preview cut short by the bound is told as truncated.
  FakeFileSystem file_system;
  file_system.AddFile("/t/a.txt", full + "xyz\nnext\n");
  file_system.AddFolder("/out");
  // NDJSON has no header, so part 0 is the record of the only file.
  const std::string record = ListOf(file_system, ListFormat::kNdjson)[0];
  EXPECT_NE(record.find("\"preview\":[\"" + full + "\u2026\"],\"truncated\":true"),
            std::string::npos);
}

TEST(ListFormats, TimesInRfc3339) {
  // The fraction has three, six or nine digits, as few as hold the value, and none for a whole
  // second. Times before 1970 round down to the second: -1 is 23:59:59 of the day before plus
  // 999999999 nanoseconds. The two ends of the range catch overflow, as INT64_MIN has no positive
  // counterpart.
  const std::pair<std::int64_t, const char*> rows[] = {
      {0, "1970-01-01T00:00:00Z"},
      {1, "1970-01-01T00:00:00.000000001Z"},
      {-1, "1969-12-31T23:59:59.999999999Z"},
      {951782400500000000, "2000-02-29T00:00:00.500Z"},
      {4102444799999999000, "2099-12-31T23:59:59.999999Z"},
      {INT64_MAX, "2262-04-11T23:47:16.854775807Z"},
      {INT64_MIN, "1677-09-21T00:12:43.145224192Z"},
  };
  for (const auto& [nanoseconds, text] : rows) EXPECT_EQ(Rfc3339(nanoseconds), text);
}

TEST(ListFormats, Sha256OfKnownTexts) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 bytes leave no room in a 64-byte block for the padding byte and the eight-byte
  // length, so a second block is needed.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes are exactly 15625 blocks of 64, so the padding fills a block of its own.
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace brenfold
