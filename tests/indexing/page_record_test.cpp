// --update's record: what it keeps comes back as kept, for the file found as it was only;
// whatever is done to its bytes, it is refused rather than trusted.
#include "indexing/page_record.h"

#include <gtest/gtest.h>

#include <string>

namespace brenfold {
namespace {

// Far above the times of 10 to 99 that most entries here carry, so those lie well before the
// margin and are kept.
constexpr std::int64_t kStarted = 1'000'000'000'000'000'000;

RecordMaking Making() {
  return {"1.0, ICU 72", "8:brenfold", "UTF-8, en_US", "/out"};
}

platform::EntryInfo Info(std::uint64_t inode, std::uint64_t size, std::int64_t modified,
                         std::int64_t changed) {
  // The first half of the id is the same for each file, so that the inode alone tells two files
  // apart.
  return {platform::EntryKind::kFile, size, modified, changed, platform::FolderId{7, inode}};
}

// A record of three entries, the second without a preview kept.
std::string Made() {
  PageRecord record(Making(), kStarted);
  record.Start(3);
  record.Keep(0, "/a.txt", Info(1, 6, 10, 11), "UTF-8", "alpha<br>");
  // An empty file with an empty preview is kept like any other and must be found again with the
  // text "", unlike entry 1, for which nothing was kept.
  record.Keep(2, "/sub/c.txt", Info(3, 0, 12, 13), "", "");
  return record.Bytes();
}

// The index is only the first place to look: 5 lies beyond the three entries, and the path still
// finds the file. The four variations each change one thing, in turn the inode, the size, the
// modified time and the changed time.
TEST(PageRecord, KeepsWhatTellsTheFileApartAndFindsItByPlaceOrPath) {
  PageRecord record(Making(), kStarted);
  std::string why_not;
  ASSERT_TRUE(record.Load(Made(), &why_not)) << why_not;
  const PageRecord::Kept* kept = record.Find(0, "/a.txt", Info(1, 6, 10, 11));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->text, "alpha<br>");
  EXPECT_EQ(kept->charset, "UTF-8");
  // Elsewhere in the page now: found by its path.
  ASSERT_NE(record.Find(5, "/sub/c.txt", Info(3, 0, 12, 13)), nullptr);
  EXPECT_EQ(record.Find(5, "/sub/c.txt", Info(3, 0, 12, 13))->text, "");
  // Anything that differs: not found.
  for (const platform::EntryInfo& other :
       {Info(9, 6, 10, 11), Info(1, 7, 10, 11), Info(1, 6, 99, 11), Info(1, 6, 10, 99)}) {
    EXPECT_EQ(record.Find(0, "/a.txt", other), nullptr);
  }
  platform::EntryInfo unknown = Info(1, 6, 10, 11);
  // An unknown change time matches nothing, even where all the rest agrees.
  unknown.changed_ns.reset();
  EXPECT_EQ(record.Find(0, "/a.txt", unknown), nullptr);
  EXPECT_EQ(record.Find(1, "/b.txt", Info(2, 6, 10, 11)), nullptr);
}

TEST(PageRecord, AFileWrittenWithinTheMarginOfTheRunIsNotKept) {
  PageRecord record(Making(), kStarted);
  record.Start(2);
  // Both files have the same modified time, so the changed time decides: at the edge itself a file
  // is left out, one nanosecond before it is kept.
  const std::int64_t edge = kStarted - PageRecord::kTimestampMarginNs;
  record.Keep(0, "/a.txt", Info(1, 1, edge - 1, edge), "", "a");
  record.Keep(1, "/b.txt", Info(2, 1, edge - 1, edge - 1), "", "b");
  PageRecord next(Making(), kStarted + 1);
  std::string why_not;
  ASSERT_TRUE(next.Load(record.Bytes(), &why_not)) << why_not;
  EXPECT_EQ(next.Find(0, "/a.txt", Info(1, 1, edge - 1, edge)), nullptr);
  EXPECT_NE(next.Find(1, "/b.txt", Info(2, 1, edge - 1, edge - 1)), nullptr);
}

TEST(PageRecord, WhatKeptEntriesAloneCarryOverIsUnchanged) {
  PageRecord record(Making(), kStarted);
  std::string why_not;
  ASSERT_TRUE(record.Load(Made(), &why_not));
  // Starting a new page must leave the loaded entries in place, as the loop below finds each one
  // there and keeps it again.
  record.Start(3);
  for (const auto& [index, path, info] :
       {std::tuple{0, "/a.txt", Info(1, 6, 10, 11)}, {2, "/sub/c.txt", Info(3, 0, 12, 13)}}) {
    const PageRecord::Kept* kept = record.Find(index, path, info);
    ASSERT_NE(kept, nullptr);
    record.Keep(index, kept->path, info, kept->charset, kept->text);
  }
  EXPECT_TRUE(record.Unchanged());
  EXPECT_EQ(record.Bytes(), Made());
  record.Forget(2);
  EXPECT_FALSE(record.Unchanged());
}

// One bit is flipped in each byte in turn, and each shorter length is tried, from nothing at all
// to one byte less than the whole.
TEST(PageRecord, EveryByteChangedOrCutIsRefused) {
  const std::string good = Made();
  for (std::size_t at = 0; at < good.size(); ++at) {
    SCOPED_TRACE(at);
    std::string why_not;
    std::string flipped = good;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
    EXPECT_FALSE(PageRecord(Making(), kStarted).Load(flipped, &why_not));
    EXPECT_FALSE(why_not.empty());
    EXPECT_FALSE(PageRecord(Making(), kStarted).Load(good.substr(0, at), &why_not));
  }
}

TEST(PageRecord, ARecordMadeForAnythingElseIsRefusedSayingWhat) {
  const struct {
    void (*change)(RecordMaking&);
    const char* said;
  } cases[] = {
      {[](RecordMaking& m) { m.program = "1.1"; }, "another version of the program"},
      {[](RecordMaking& m) { m.options += "x"; }, "other options"},
      {[](RecordMaking& m) { m.locale = "EUC-JP, ja_JP"; }, "another locale"},
      {[](RecordMaking& m) { m.output_folder = "/elsewhere"; }, "output folder elsewhere"},
  };
  // One part of the making is changed at a time, so the reason given has to name that part.
  for (const auto& each : cases) {
    RecordMaking making = Making();
    each.change(making);
    PageRecord record(making, kStarted);
    std::string why_not;
    EXPECT_FALSE(record.Load(Made(), &why_not));
    EXPECT_NE(why_not.find(each.said), std::string::npos) << why_not;
  }
}

}  // namespace
}  // namespace brenfold
