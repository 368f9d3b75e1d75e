// The Make Index run that both windows share, through a stand-in window that records what
// the run asks of it: the caption during a long run, input held off, the found lines in one
// step, and a close box that ends the run without a page.
#include "main_dialog/make_index_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/threads_at_once.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::ThreadsAtOnce;

class StandInWindow final : public IndexWindow, public RunHost {
 public:
  StandInWindow(const IndexingContext& context, std::string text_folder)
      : run(kBrenfoldWindow, context, *this, *this), text_folder_(std::move(text_folder)) {}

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
  void ClearFoundFiles() override {
    clear_ = true;
    held_.clear();
  }
  void AddFoundFile(std::string_view entry_path) override { held_.emplace_back(entry_path); }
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
  void ShowFoundFiles() override {
    if (clear_) box.clear();
    box.insert(box.end(), held_.begin(), held_.end());
    held_.clear();
    clear_ = false;
  }
  void DiscardFoundFiles() override {
    held_.clear();
    clear_ = false;
  }
  void CloseWindow() override { closed = true; }

 private:
  std::string text_folder_;
  std::vector<std::string> held_;
  bool clear_ = false;
};

// A tree whose every listing takes longer than the window's progress interval.
class SlowTree {
 public:
  explicit SlowTree(int folders) {
    for (int i = 0; i < folders; ++i) {
      file_system.AddFile("/t/f" + std::to_string(i) + "/a" + std::to_string(i) + ".txt", "x");
    }
    file_system.AddFolder("/out");
    file_system.before_listing = [](const std::string&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    };
  }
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
    StandInWindow window(core.threads(run.threads), "/t");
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
