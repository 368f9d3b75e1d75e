// The scan and the page on several threads give what one thread gives, byte for byte, and
// fail as it fails.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <thread>

#include "indexing/find_text_files.h"
#include "indexing/make_index_file.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/found_list_of.h"
#include "support/recording_run.h"
#include "support/scan.h"
#include "support/threads_at_once.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::FindTextFiles;
using testing::ForwardingFileSystem;
using testing::FoundListOf;
using testing::RecordingRun;
using testing::ThreadsAtOnce;

constexpr unsigned kThreadCounts[] = {1, 2, 8};

struct Outcome {
  std::vector<std::string> found;
  bool written = false;
  std::string page;
  platform::IoError error;
};

Outcome MakeIndexOn(FakeFileSystem& file_system, const Variant& variant, std::string_view charset,
                    unsigned threads, unsigned while_disk_waits = 0,
                    PageForm form = PageForm::kClassic) {
  Core core(variant, file_system, charset, "ja_JP.UTF-8");
  core.threads(threads, while_disk_waits);
  Outcome run;
  FoundList found;
  FindTextFiles(core, "/t", "", found);
  for (std::string_view entry : found) run.found.emplace_back(entry);
  file_system.committed.clear();
  run.written = MakeIndexFile(core, found, "/t", "/out", form, &run.error);
  run.page = file_system.committed["/out/mstext.htm"];
  return run;
}

// A text of `lines` lines in `charset`'s bytes, some long, some Japanese.
std::string Text(int seed, std::string_view line_end, std::string_view charset) {
  // 日本語 in UTF-8 and in EUC-JP.
  const std::string japanese =
      charset == "EUC-JP" ? "\xC6\xFC\xCB\xDC\xB8\xEC" : "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  std::string text;
  for (int line = 0; line < 2 + seed % 5; ++line) {
    text += "line " + std::to_string(line) + " of " + std::to_string(seed) + " <&> ";
    if ((seed + line) % 3 == 0) text += japanese;
    if ((seed + line) % 7 == 0) text += std::string(200 + seed % 50, 'x');
    text += line_end;
  }
  return text;
}

struct Tree {
  const char* name;
  void (*make)(FakeFileSystem&, std::string_view charset);
};

const Tree kTrees[] = {
    {"the worked example",
     [](FakeFileSystem& fs, std::string_view) {
       fs.AddFile("/t/b.txt", "bee\r\n");
       fs.AddFile("/t/z/2.txt", "two\r\n");
       fs.AddFile("/t/z/1.txt", "one\r\n");
       fs.AddFile("/t/A.TXT", "a\r\n");
       fs.AddFile("/t/c.doc");
       fs.AddFile("/t/MSTEXT.HTM");
       fs.AddFile("/t/y/x.htm", "<html>");
       fs.AddFile("/t/old.txt/n.txt", "n\r\n");
     }},
    {"a loop of links",
     [](FakeFileSystem& fs, std::string_view) {
       fs.AddFile("/t/a.txt", "a\n");
       fs.AddFile("/t/d/b.txt", "b\n");
       fs.AddFolderLink("/t/d/back", "/t");
       fs.AddFolderLink("/t/d/e/up.txt", "/t/d");
       fs.AddFolderLink("/t/self", "/t");
     }},
    {"links whose first way in the scan's order is listed last",
     [](FakeFileSystem& fs, std::string_view charset) {
       // /t/a/deep/.../to-z leads to /t/z, which /t lists itself later on: the first way
       // gives the entries their paths, however the threads reach them.
       std::string folder = "/t/a";
       for (int level = 0; level < 6; ++level) fs.AddFolder(folder += "/deep");
       fs.AddFolderLink(folder + "/to-z", "/t/z");
       fs.AddFolderLink("/t/b/to-z.txt", "/t/z");
       for (int i = 0; i < 20; ++i) {
         fs.AddFile("/t/z/f" + std::to_string(i) + ".txt", Text(i, "\r\n", charset));
         fs.AddFile("/t/z/sub" + std::to_string(i % 4) + "/g" + std::to_string(i) + ".htm");
       }
       fs.AddFolderLink("/t/z/sub1/back-to-b", "/t/b");
       fs.AddFolderLink("/t/y/again", "/t/z/sub2");
     }},
    {"a folder reached first by a way too long for its subfolders",
     [](FakeFileSystem& fs, std::string_view) {
       // By /t/a/.../to-z the deeper subfolders of /t/z pass the path limit; the scan
       // reaches /t/z that way first, so they contribute nothing, though /t/z/... would fit.
       std::string folder = "/t/a";
       for (int level = 0; level < 6; ++level) fs.AddFolder(folder += "/" + std::string(20, 'd'));
       fs.AddFolderLink(folder + "/to-z", "/t/z");
       fs.longest_path = folder.size() + 12;
       fs.AddFile("/t/z/own.txt", "fits by either way\r\n");
       fs.AddFile("/t/z/sub/deeper.txt", "fits by the short way only\r\n");
       fs.AddFile("/t/z/sub/more/deepest.htm");
       fs.AddFile("/t/y/s.txt/t.txt");
       fs.AddFolderLink("/t/y/s.txt/again", "/t/z/sub");
     }},
    {"a folder that cannot be listed",
     [](FakeFileSystem& fs, std::string_view) {
       fs.AddFile("/t/a/1.txt", "1");
       fs.AddUnreadableFolder("/t/b.txt");
       fs.AddUnreadableFolder("/t/c");
       fs.AddFile("/t/d/2.txt", "2");
     }},
    {"a folder named x.txt",
     [](FakeFileSystem& fs, std::string_view) {
       fs.AddFile("/t/x.txt/inner.txt", "inner\r\n");
       fs.AddFile("/t/x.txt/deeper.htm/y.HTM");
       fs.AddFile("/t/w.txt", "w\r\n");
     }},
    {"previews with CR LF, LF, lone CR, ^Z, a blank line, a byte-order mark",
     [](FakeFileSystem& fs, std::string_view) {
       fs.AddFile("/t/crlf.txt", "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\n");
       fs.AddFile("/t/lf.txt", "L1\nL2\nL3\nL4\nL5\n");
       fs.AddFile("/t/cr.txt", "L1\rL2\rL3\rL4\rL5\r");
       fs.AddFile("/t/eof.txt",
                  "ab\x1A"
                  "cd\r\nL2\r\n");
       fs.AddFile("/t/blank.txt", "L1\r\nL2\r\n\r\nL4\r\n");
       fs.AddFile("/t/lf-first.txt", "\nL2\nL3\n");
       fs.AddFile("/t/lone.txt", "ab\rcd\r\nL2\r\n");
       fs.AddFile("/t/bom.txt", "\xEF\xBB\xBFL1\r\n");
       fs.AddFile("/t/empty.txt");
       fs.AddFile("/t/nul.txt", std::string("a\0b\r\n", 5));
     }},
    {"mstext.htm in subfolders",
     [](FakeFileSystem& fs, std::string_view) {
       fs.AddFile("/t/mstext.htm", "old page");
       fs.AddFile("/t/sub/MsText.Htm");
       fs.AddFile("/t/sub/mstext.html");
       fs.AddFile("/t/sub/deeper/MSTEXT.HTM");
       fs.AddFile("/t/sub/deeper/keep.htm");
     }},
    {"names that differ only in letter case, width or kana",
     [](FakeFileSystem& fs, std::string_view) {
       for (const char* name :
            {"b.txt", "A.TXT", "a.txt", "B.TXT", "a.Txt", "\xEF\xBD\x81.txt" /* ａ */,
             "\xE3\x82\xA2.txt" /* ア */, "\xE3\x81\x82.txt" /* あ */, "\xEF\xBD\xB1.txt" /* ｱ */,
             "10.txt", "2.txt", "\xC3\xA9.txt" /* é */, "e.txt", "\xFF.txt"}) {
         fs.AddFile(std::string("/t/") + name, name);
         fs.AddFile(std::string("/t/sub/") + name);
       }
     }},
    {"a wide tree",
     [](FakeFileSystem& fs, std::string_view charset) {
       const char* kEnds[] = {"\r\n", "\n", "\r"};
       int n = 0;
       for (int a = 0; a < 6; ++a) {
         for (int b = 0; b < 6; ++b) {
           for (int c = 0; c < 5; ++c) {
             const std::string folder = "/t/d" + std::to_string(5 - a) + "/e" + std::to_string(b) +
                                        "/f" + std::to_string(c);
             for (int i = 0; i < 4; ++i, ++n) {
               fs.AddFile(folder + "/n" + std::to_string((n * 7919) % 100) + ".txt",
                          Text(n, kEnds[n % 3], charset));
             }
             fs.AddFile(folder + "/page.html");
             fs.AddFile(folder + "/skip.doc");
           }
           fs.AddFile("/t/d" + std::to_string(5 - a) + "/e" + std::to_string(b) + ".txt/x.mht");
         }
       }
     }},
};

TEST(Threads, PagesAndFoundListsAreTheSameForAnyNumberOfThreads) {
  for (const Tree& tree : kTrees) {
    for (std::string_view charset : {"UTF-8", "EUC-JP"}) {
      for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
        FakeFileSystem file_system;
        tree.make(file_system, charset);
        file_system.AddFolder("/out");
        const Outcome one = MakeIndexOn(file_system, *variant, charset, 1);
        ASSERT_TRUE(one.written) << tree.name;
        for (unsigned threads : kThreadCounts) {
          const Outcome run = MakeIndexOn(file_system, *variant, charset, threads);
          const std::string where = std::string(tree.name) + ", " + std::string(charset) + ", " +
                                    std::string(variant->program_name) + ", " +
                                    std::to_string(threads) + " threads";
          EXPECT_TRUE(run.written) << where;
          EXPECT_EQ(run.found, one.found) << where;
          EXPECT_EQ(run.page, one.page) << where;
        }
      }
    }
  }
}

// A folder too big for one thread to sort alone: its names are sorted in parts and merged,
// and the page is the one a single thread writes.
TEST(Threads, OneHugeFolderSortedOnSeveralThreads) {
  FakeFileSystem file_system;
  for (int i = 0; i < 70'000; ++i) {
    const std::string number = std::to_string(i * 7919 % 70'000);
    // Names that differ in letter case only, in width only, and digits that compare one by
    // one.
    const char* kinds[] = {"n", "N", "\xEF\xBD\x8E" /* ｎ */, "note "};
    std::string name = kinds[i % 4] + number + (i % 3 == 0 ? ".TXT" : ".txt");
    if (i % 4 == 1 && i % 8 == 1) name = "n" + number.substr(0, number.size() / 2) + ".htm";
    file_system.AddFile("/t/" + name, i % 50 == 0 ? "preview\r\n" : "");
  }
  file_system.AddFile("/t/sub/a.txt", "a");
  file_system.AddFolder("/out");
  for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
    const Outcome one = MakeIndexOn(file_system, *variant, "UTF-8", 1);
    ASSERT_TRUE(one.written);
    const Outcome many = MakeIndexOn(file_system, *variant, "UTF-8", 8);
    EXPECT_TRUE(many.written);
    EXPECT_EQ(many.found, one.found) << variant->program_name;
    EXPECT_EQ(many.page, one.page) << variant->program_name;
  }
}

// While the disk keeps requests waiting, the threads grow in number, as far as the system
// gives them, and the page and found list stay those of one thread.
TEST(Threads, MoreThreadsWhileTheDiskKeepsThemWaiting) {
  for (const std::optional<unsigned> at_once : {std::optional<unsigned>(), std::optional(4u)}) {
    SCOPED_TRACE(at_once ? "at most 4 threads at once" : "as many threads as asked");
    std::optional<ThreadsAtOnce> limit;
    if (at_once) limit.emplace(*at_once);
    for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
      FakeFileSystem file_system;
      for (int i = 0; i < 400; ++i) {
        file_system.AddFile("/t/d" + std::to_string(i % 9) + "/f" + std::to_string(i * 37 % 400) +
                                (i % 5 == 0 ? ".htm" : ".txt"),
                            Text(i, "\r\n", "UTF-8"));
      }
      file_system.AddFolder("/out");
      const Outcome one = MakeIndexOn(file_system, *variant, "UTF-8", 1);
      ASSERT_TRUE(one.written);
      file_system.request_time = std::chrono::microseconds(700);
      const Outcome grown = MakeIndexOn(file_system, *variant, "UTF-8", 2, 12);
      EXPECT_TRUE(grown.written);
      EXPECT_EQ(grown.found, one.found) << variant->program_name;
      EXPECT_EQ(grown.page, one.page) << variant->program_name;
      EXPECT_GT(file_system.most_requests_at_once, 2) << variant->program_name;
      EXPECT_LE(file_system.most_requests_at_once, static_cast<int>(at_once.value_or(12)))
          << variant->program_name;
    }
  }
}

// Where the system gives fewer threads than asked (a process limit nearly used), or none,
// the run goes on with those it has, down to the caller's alone, with the page and found
// list of one thread.
TEST(Threads, FewerThreadsThanAskedGiveThePageOfOne) {
  const struct {
    const char* name;
    unsigned threads;
    unsigned at_once;  // of the run's threads, at most
  } cases[] = {
      {"none can start", 8, 0},
      {"one of two", 2, 1},
      {"three of eight", 8, 3},
  };
  for (const Tree& tree : kTrees) {
    for (const Variant* variant : {&kBrenfold, &kBrenfoldLegacy}) {
      for (PageForm form : {PageForm::kClassic, PageForm::kSearchable}) {
        FakeFileSystem file_system;
        tree.make(file_system, "UTF-8");
        file_system.AddFolder("/out");
        const Outcome one = MakeIndexOn(file_system, *variant, "UTF-8", 1, 0, form);
        ASSERT_TRUE(one.written) << tree.name;
        for (const auto& c : cases) {
          SCOPED_TRACE(std::string(tree.name) + ", " + std::string(variant->program_name) +
                       (form == PageForm::kSearchable ? ", searchable, " : ", ") + c.name);
          const ThreadsAtOnce limit(c.at_once);
          const Outcome run = MakeIndexOn(file_system, *variant, "UTF-8", c.threads, 0, form);
          EXPECT_TRUE(run.written) << run.error.reason;
          EXPECT_EQ(run.found, one.found);
          EXPECT_TRUE(run.page == one.page);
        }
      }
    }
  }
}

// A preview far longer than what a thread holds for the page goes into it a block at a
// time, among entries made on other threads, as on one thread.
TEST(Threads, HugeLinesReachThePageAsOnOneThread) {
  const struct {
    const char* name;
    const Variant* variant;
    std::function<void(FakeFileSystem&)> add_files;
    std::size_t page_beyond;  // when not 0: the page is longer, every byte of the line kept
  } cases[] = {
      {"huge lines among others", &kBrenfold,
       [](FakeFileSystem& fs) {
         for (int i = 0; i < 40; ++i) {
           fs.AddFile("/t/f" + std::to_string(100 + i) + ".txt", Text(i, "\r\n", "UTF-8"));
           if (i % 13 == 5) {
             fs.AddFile("/t/f" + std::to_string(100 + i) + "-long.txt",
                        std::string(3 << 20, static_cast<char>('a' + i % 26)) + "\r\nL2\r\n");
           }
         }
       },
       0},
      // In brenfold-legacy a lone LF is text: a file of nothing but LFs is one huge line,
      // which goes to the page as any huge line does.
      {"a legacy line of nothing but line feeds", &kBrenfoldLegacy,
       [](FakeFileSystem& fs) {
         for (int i = 0; i < 20; ++i) {
           fs.AddFile("/t/f" + std::to_string(10 + i) + ".txt", Text(i, "\r\n", "UTF-8"));
         }
         fs.AddFile("/t/f15-lf.txt", std::string(2 << 20, '\n'));
       },
       2u << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem file_system;
    file_system.AddFolder("/out");
    c.add_files(file_system);
    const Outcome one = MakeIndexOn(file_system, *c.variant, "UTF-8", 1);
    if (c.page_beyond != 0) {
      EXPECT_GT(one.page.size(), c.page_beyond);
    }
    for (unsigned threads : {2u, 8u}) {
      const Outcome run = MakeIndexOn(file_system, *c.variant, "UTF-8", threads);
      EXPECT_TRUE(run.written) << threads;
      EXPECT_EQ(run.page.size(), one.page.size()) << threads;
      EXPECT_TRUE(run.page == one.page) << threads;
    }
  }
}

TEST(Threads, AFileThatCannotBeReadGetsTheEmptyPreview) {
  FakeFileSystem file_system;
  file_system.AddFolder("/out");
  for (int i = 0; i < 30; ++i) {
    file_system.AddFile("/t/f" + std::to_string(10 + i) + ".txt", Text(i, "\n", "UTF-8"));
  }
  file_system.FailReadsAfter("/t/f12.txt", 0);
  file_system.FailReadsAfter("/t/f25.txt", 5);  // part way: nothing of it shows
  for (unsigned threads : kThreadCounts) {
    const Outcome run = MakeIndexOn(file_system, kBrenfold, "UTF-8", threads);
    EXPECT_TRUE(run.written);
    for (const char* name : {"f12.txt", "f25.txt"}) {
      const std::string block = std::string(name) + " </a> -- size = ";
      const std::size_t at = run.page.find(block);
      ASSERT_NE(at, std::string::npos);
      EXPECT_NE(run.page.find("Byte\r\n<p class=\"prev\">\r\n\r\n</p>\r\n", at), std::string::npos)
          << name << ", " << threads << " threads";
    }
    EXPECT_NE(run.page.find("line 0 of 0 "), std::string::npos);
  }
}

// A write that fails part way stops the page: nothing is committed, whatever the threads
// had made ahead, and the system's wording is reported.
TEST(Threads, AWriteThatFailsPartWayKeepsTheOldPage) {
  FakeFileSystem file_system;
  file_system.AddFolder("/out");
  for (int i = 0; i < 3000; ++i) {
    file_system.AddFile("/t/d" + std::to_string(i % 30) + "/f" + std::to_string(i) + ".txt",
                        Text(i, "\r\n", "UTF-8"));
  }
  for (long fail_after : {0L, 300'000L, 700'000L}) {
    for (unsigned threads : kThreadCounts) {
      file_system.fail_writes_after = fail_after;
      Core core(kBrenfold, file_system);
      core.threads(threads);
      std::vector<std::string> found;
      FindTextFiles(core, "/t", "", found);
      ASSERT_EQ(found.size(), 3000u);
      file_system.committed = {{"/out/mstext.htm", "old page"}};
      platform::IoError error;
      EXPECT_FALSE(
          MakeIndexFile(core, FoundListOf(found), "/t", "/out", PageForm::kClassic, &error))
          << threads;
      EXPECT_EQ(error.reason, "No space left on device");
      EXPECT_EQ(file_system.committed["/out/mstext.htm"], "old page");
    }
  }
}

// What a thread lets out (running out of memory, say) reaches the caller, as it would on
// one thread, and no page is committed.
TEST(Threads, WhatAThreadThrowsReachesTheCaller) {
  FakeFileSystem fake;
  fake.AddFolder("/out");
  for (int i = 0; i < 200; ++i) {
    fake.AddFile("/t/d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".txt", "x\r\n");
  }
  // Listings of d7 throw while throw_on_list is set; looking up f77.txt always throws.
  ForwardingFileSystem file_system(fake);
  bool throw_on_list = false;
  file_system.before_listing = [&throw_on_list](const std::string& path) {
    if (throw_on_list && path.find("d7") != std::string::npos) throw std::bad_alloc();
  };
  file_system.before_lookup = [](const std::string& path) {
    if (path.find("f77.txt") != std::string::npos) throw std::bad_alloc();
  };
  for (unsigned threads : kThreadCounts) {
    Core core(kBrenfold, file_system);
    core.threads(threads);
    throw_on_list = true;
    std::vector<std::string> found;
    EXPECT_THROW(FindTextFiles(core, "/t", "", found), std::bad_alloc) << threads;
    throw_on_list = false;
    found.clear();
    FindTextFiles(core, "/t", "", found);
    ASSERT_EQ(found.size(), 200u);
    fake.committed.clear();
    EXPECT_THROW(MakeIndexFile(core, FoundListOf(found), "/t", "/out", PageForm::kClassic),
                 std::bad_alloc)
        << threads;
    EXPECT_TRUE(fake.committed.empty());
  }
}

// A front end that shows progress hears of it on its own thread only, up to the end.
// Also where the page's own thread makes every entry: one thread asked for, or none started.
TEST(Threads, ProgressIsReportedOnTheCallersThread) {
  const struct {
    const char* name;
    unsigned threads;
    std::optional<unsigned> at_once;
  } cases[] = {
      {"8 threads", 8, std::nullopt},
      {"1 thread", 1, std::nullopt},
      {"8 threads, none can start", 8, 0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ThreadsAtOnce> limit;
    if (c.at_once) limit.emplace(*c.at_once);
    FakeFileSystem file_system;
    file_system.AddFolder("/out");
    for (int i = 0; i < 500; ++i) {
      file_system.AddFile("/t/d" + std::to_string(i % 25) + "/f" + std::to_string(i) + ".txt",
                          "x\r\n");
    }
    Core core(kBrenfold, file_system);
    core.threads(c.threads);
    RecordingRun progress;
    FoundList found;
    FindTextFiles(core, "/t", "", found, &progress);
    EXPECT_EQ(progress.last_folders, 26u);
    EXPECT_EQ(progress.last_entries, 500u);
    ASSERT_TRUE(MakeIndexFile(core, found, "/t", "/out", PageForm::kClassic, nullptr, &progress));
    EXPECT_EQ(progress.last_written, 500u);
    EXPECT_EQ(progress.last_total, 500u);
    EXPECT_FALSE(progress.other_thread);
  }
}

}  // namespace
}  // namespace brenfold
