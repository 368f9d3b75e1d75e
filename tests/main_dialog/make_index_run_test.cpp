// The Make Index run that both windows share, through a stand-in window that records what
// the run asks of it: the caption during a long run, input held off, the found lines in
// pieces with the window's turn between them, and a close box that ends the run without a
// page, or with the whole new one while the box fills.
#include "main_dialog/make_index_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>

#include "main_dialog/fill_pace.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/test_clock.h"
#include "support/threads_at_once.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::TestClock;
using testing::ThreadsAtOnce;

class StandInWindow final : public IndexWindow, public RunHost {
 public:
  StandInWindow(const IndexingContext& context, std::string text_folder,
                const ProgressPace::Now& now = &ProgressPace::Clock::now)
      : run(kBrenfoldWindow, context, *this, *this, now), text_folder_(std::move(text_folder)) {}

  MakeIndexRun run;
  std::vector<std::string> captions;
  std::vector<std::string> messages;
  std::vector<std::string> box{"Found files."};
  bool dropping_input = false;
  int events_handled = 0;
  std::size_t fewest_lines_during_run = SIZE_MAX;  // in the box, while the events were handled
  bool closed = false;
  // What the user does while the window handles its events during a run.
  std::function<void()> during_run;

  std::string TextFolderText() override { return text_folder_; }
  std::string OutputFolderText() override { return "/out"; }
  void ClearFoundFiles() override { run.ClearFoundFiles(); }
  void AddFoundFile(std::string_view entry_path) override { run.AddFoundFile(entry_path); }
  void ShowMessage(std::string_view message) override {
    run.EndBeforeMessage();
    messages.emplace_back(message);
  }

  void ShowCaption(std::string_view caption) override { captions.emplace_back(caption); }
  void StartDroppingInput() override { dropping_input = true; }
  void StopDroppingInput() override { dropping_input = false; }
  void HandlePendingEvents() override {
    ++events_handled;
    fewest_lines_during_run = std::min(fewest_lines_during_run, box.size());
    EXPECT_TRUE(dropping_input);
    if (during_run) during_run();
  }
  void ShowFoundLines(const FoundLinesPiece& piece) override {
    if (piece.replace) box.clear();
    for (const std::string_view run : piece.runs) {
      for (std::size_t start = 0; start < run.size();) {
        const std::size_t end = run.find('\n', start);
        box.emplace_back(run.substr(start, end - start));
        start = end + 1;
      }
    }
  }
  void StopFillingFoundLines() override {}
  void CloseWindow() override { closed = true; }

 private:
  std::string text_folder_;
};

// A tree whose every listing takes longer than the window's caption interval, on the
// tree's own clock.
class SlowTree {
 public:
  explicit SlowTree(int folders) {
    for (int i = 0; i < folders; ++i) {
      file_system.AddFile("/t/f" + std::to_string(i) + "/a" + std::to_string(i) + ".txt", "x");
    }
    file_system.AddFolder("/out");
    file_system.before_listing = [this](const std::string&) {
      clock.Advance(MakeIndexRun::kCaptionInterval + std::chrono::milliseconds(10));
    };
  }
  TestClock clock;
  FakeFileSystem file_system;
};

bool StartsWith(const std::string& text, std::string_view start) {
  return text.compare(0, start.size(), start) == 0;
}

// Make Index clicked over a slow tree of four folders, with one thread, with four, and with
// four asked where the system has none to give (a process limit nearly used): `user` acts
// while the window handles its events, and `after` looks at what the run left. A fatal
// failure ends the test there.
void ClickOverASlowTree(const std::function<void(StandInWindow&)>& user,
                        const std::function<void(StandInWindow&, SlowTree&)>& after) {
  const struct {
    unsigned threads;
    std::optional<unsigned> at_once;  // threads that can start, at most
  } runs[] = {{1, std::nullopt}, {4, std::nullopt}, {4, 0u}};
  for (const auto& run : runs) {
    SCOPED_TRACE(std::to_string(run.threads) + " threads" +
                 (run.at_once ? ", none can start" : ""));
    std::optional<ThreadsAtOnce> limit;
    if (run.at_once) limit.emplace(*run.at_once);
    SlowTree tree(4);
    Core core(kBrenfold, tree.file_system);
    StandInWindow window(core.threads(run.threads), "/t", tree.clock.Now());
    window.during_run = [&] { user(window); };
    window.run.Button1Click();
    after(window, tree);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(MakeIndexRun, ALongRunShowsItsProgressInTheCaptionAndTheLinesAtTheEnd) {
  const auto click = [](StandInWindow& window) {
    window.run.Button1Click();  // a click that reached the button anyway starts nothing
  };
  ClickOverASlowTree(click, [](StandInWindow& window, SlowTree& tree) {
    ASSERT_GT(window.events_handled, 0);
    EXPECT_EQ(window.fewest_lines_during_run, 1u);  // the box keeps its old line until the end
    ASSERT_GE(window.captions.size(), 2u);
    EXPECT_TRUE(StartsWith(window.captions.front(), "Leafwick Ver1.3 - "));
    EXPECT_NE(window.captions.front().find(" folders scanned, "), std::string::npos);
    EXPECT_EQ(window.captions.back(), "Leafwick Ver1.3");
    EXPECT_FALSE(window.dropping_input);
    EXPECT_FALSE(window.run.running());
    EXPECT_EQ(window.box,
              (std::vector<std::string>{"/f0/a0.txt", "/f1/a1.txt", "/f2/a2.txt", "/f3/a3.txt"}));
    EXPECT_EQ(tree.file_system.committed.count("/out/mstext.htm"), 1u);
    EXPECT_FALSE(window.closed);
    EXPECT_TRUE(window.run.CloseAsked());  // after the run, the window closes at once
  });
}

TEST(MakeIndexRun, TheCloseBoxEndsTheRunWithoutAPageAndThenTheWindow) {
  const auto close = [](StandInWindow& window) { EXPECT_FALSE(window.run.CloseAsked()); };
  ClickOverASlowTree(close, [](StandInWindow& window, SlowTree& tree) {
    EXPECT_EQ(window.events_handled, 1);  // the run ended at the report after the close
    EXPECT_TRUE(window.closed);
    EXPECT_TRUE(tree.file_system.committed.empty());
    EXPECT_EQ(window.box, std::vector<std::string>{"Found files."});
    EXPECT_EQ(window.captions.back(), "Leafwick Ver1.3");
    EXPECT_FALSE(window.dropping_input);
    EXPECT_FALSE(window.run.running());
  });
}

// The box fills once the page is whole, in pieces, with the window's turn after each: the
// user looks on, or closes the window then, which keeps the new page.
TEST(MakeIndexRun, TheFoundLinesGoIntoTheBoxInPiecesWhileTheWindowHandlesItsEvents) {
  constexpr std::size_t kFiles = 3000;
  FakeFileSystem file_system;
  char name[32];
  for (std::size_t i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "/t/f%04zu.txt", i);
    file_system.AddFile(name, "x");
  }
  file_system.AddFolder("/out");
  const Core core(kBrenfold, file_system);
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close);
    file_system.committed.clear();
    StandInWindow window(core, "/t");
    std::vector<std::size_t> lines_at_turns;  // while the box was partly filled
    window.during_run = [&] {
      if (window.box.size() <= 1 || window.box.size() >= kFiles) return;
      lines_at_turns.push_back(window.box.size());
      EXPECT_EQ(file_system.committed.count("/out/mstext.htm"), 1u);
      if (close) {
        EXPECT_FALSE(window.run.CloseAsked());
      }
    };
    window.run.Button1Click();
    EXPECT_EQ(file_system.committed.count("/out/mstext.htm"), 1u);
    EXPECT_FALSE(window.run.running());
    EXPECT_FALSE(window.dropping_input);
    EXPECT_EQ(window.captions.back(), "Leafwick Ver1.3");
    EXPECT_EQ(window.box.front(), "/f0000.txt");
    EXPECT_EQ(window.closed, close);
    if (close) {
      EXPECT_EQ(lines_at_turns.size(), 1u);  // the run ended at the turn after the close
      EXPECT_LT(window.box.size(), kFiles);
    } else {
      EXPECT_GE(lines_at_turns.size(), 2u);
      EXPECT_TRUE(std::is_sorted(lines_at_turns.begin(), lines_at_turns.end()));
      EXPECT_EQ(window.box.size(), kFiles);
      EXPECT_EQ(window.box.back(), "/f2999.txt");
    }
  }
}

// The held lines outgrow the pieces they wait in, and come out whole and in order, in the
// box's place or after its own line; out of a run, all at once before a message.
TEST(MakeIndexRun, HeldLinesComeOutWholeAndInOrderAcrossTheirPieces) {
  FakeFileSystem file_system;
  const Core core(kBrenfold, file_system);
  const struct {
    const char* what;
    bool clear;
    std::size_t lines;
    std::size_t length;  // bytes a line
  } cases[] = {
      {"none, in the box's place", true, 0, 0},
      {"none, after the box's own", false, 0, 0},
      {"a few", true, 3, 10},
      {"more than a megabyte", true, 5000, 300},
      {"more than a megabyte, after the box's own", false, 5000, 300},
      {"one line longer than a piece", true, 2, (std::size_t{1} << 20) + 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StandInWindow window(core, "/t");
    std::vector<std::string> expected;
    if (!c.clear) expected = window.box;
    if (c.clear) window.ClearFoundFiles();
    for (std::size_t i = 0; i < c.lines; ++i) {
      std::string line = "/" + std::to_string(i);
      line.resize(std::max(c.length, line.size()), 'x');
      window.AddFoundFile(line);
      expected.push_back(line);
    }
    window.ShowMessage("TEXT File not Found.");
    EXPECT_EQ(window.box, expected);
  }
}

TEST(FillPace, EachPieceFollowsTheTimeTheLastOneTook) {
  using namespace std::chrono_literals;
  const struct {
    const char* what;
    std::size_t first;  // lines a piece, to begin with
    std::size_t lines;  // of the piece that took `took`
    std::chrono::milliseconds took;
    std::size_t next;
  } cases[] = {
      {"quick: twice as many, no more", 256, 256, 1ms, 512},
      {"as aimed: as many", 256, 256, 20ms, 256},
      {"twice the aim: half", 256, 256, 40ms, 128},
      {"much slower: half, no less", 256, 256, 400ms, 128},
      {"slow and few: never below the fewest", 150, 150, 400ms, FillPace::kFewestLines},
      {"the shorter last piece: says nothing", 256, 10, 400ms, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FillPace pace(20ms, c.first);
    pace.Took(c.lines, c.took);
    EXPECT_EQ(pace.lines(), c.next);
  }
}

TEST(MakeIndexRun, AMessageAndAFailureComeAfterTheRunHasEnded) {
  {
    SlowTree tree(1);
    const Core core(kBrenfold, tree.file_system);
    StandInWindow window(core, "/t/f0/missing");
    window.run.Button1Click();
    EXPECT_EQ(window.messages, std::vector<std::string>{"TEXT File not Found."});
    EXPECT_FALSE(window.dropping_input);
  }
  {
    // A failure that is no file error: the found lines show before it goes on to the
    // window's error handling, and the window takes input again.
    SlowTree tree(2);
    const Core core(kBrenfold, tree.file_system);
    StandInWindow window(core, "/t");
    tree.file_system.before_listing = [&](const std::string& path) {
      if (path.find("f1") != std::string::npos) throw std::runtime_error("out of memory");
    };
    EXPECT_THROW(window.run.Button1Click(), std::runtime_error);
    EXPECT_FALSE(window.dropping_input);
    EXPECT_FALSE(window.run.running());
    EXPECT_FALSE(window.closed);
    EXPECT_TRUE(tree.file_system.committed.empty());
  }
}

}  // namespace
}  // namespace brenfold
