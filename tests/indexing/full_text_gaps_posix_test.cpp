// What the full-text index cannot read is named once, as the page's other gaps are, and the
// rest is indexed. On the fake file system, which can refuse a file or fail part way; the
// index's folder itself is made on disk.
#include <gtest/gtest.h>

#include <algorithm>

#include "indexing/full_text_index.h"
#include "indexing/make_index.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/recording_run.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

TEST(FullTextGaps, WhatCannotBeReadIsNamedOnceAndTheRestIndexed) {
  const testing::TempDir dir;
  const std::string out = dir.MakeFolder("out");
  testing::FakeFileSystem files;
  files.AddFile("/t/a.txt", "alpha words");
  files.AddUnreadableFile("/t/b.htm", "<p>secret</p>");
  files.AddFile("/t/c.htm", "<p>read part way " + std::string(5000, 'x') + " lost</p>");
  files.FailReadsAfter("/t/c.htm", 100);
  files.AddUnreadableFile("/t/d.txt", "named by its preview");
  files.AddFile("/t/e.txt", "after all");
  files.AddFolder(out);
  files.AddFolder(out + "/mstext.files");
  const testing::Core core(kBrenfold, files);
  testing::RecordingWindow window("/t", out);
  testing::RecordingRun run;
  ASSERT_EQ(MakeIndex(core, window, run, PageForm::kFullText).result,
            MakeIndexOutcome::Result::kWritten);
  std::vector<std::string> gaps = run.gap_lines;
  std::sort(gaps.begin(), gaps.end());
  ASSERT_EQ(gaps.size(), 3u) << ::testing::PrintToString(gaps);
  EXPECT_TRUE(gaps[0].starts_with("read /t/b.htm: ")) << gaps[0];
  EXPECT_TRUE(gaps[1].starts_with("read /t/c.htm: ")) << gaps[1];
  EXPECT_TRUE(gaps[2].starts_with("read /t/d.txt: ")) << gaps[2];
  const std::string& page = files.committed.at(out + "/mstext.htm");
  EXPECT_NE(page.find("<script type=\"text/plain\" id=\"full-text\">"), std::string::npos);
  std::size_t shards = 0;
  for (const auto& [path, content] : files.committed) {
    if (path.ends_with(".js")) ++shards;
  }
  EXPECT_GE(shards, 3u) << "words, lengths and excerpts";
}

}  // namespace
}  // namespace brenfold
