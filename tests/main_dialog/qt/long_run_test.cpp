// A Make Index that takes a while, through the window on several threads: a file system
// that holds one listing or one lookup until the test lets it go shows what the window
// does meanwhile. Also the found-files box at a size where its scroll bar matters, and the
// page against the one-thread run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "support/fake_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/held_path.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace brenfold::testing {
namespace {

// The native file system, with a gate before listing one folder or looking up one entry,
// and pages held under a temporary name until committed, so that a leftover would show.
class GatedFileSystem final : public ForwardingFileSystem {
 public:
  explicit GatedFileSystem(HeldPath& gate)
      : ForwardingFileSystem(platform::MakeNativeFileSystem(platform::TemporaryFiles::kNamed)),
        gate_(gate) {
    before_listing = [this](const std::string& path) { Count(path); };
    before_lookup = [this](const std::string& path) { gate_.WaitIfHeld(path); };
  }

  std::optional<platform::FolderId> ListFolder(const std::string& path,
                                               const platform::ClaimFolder& claim,
                                               const platform::TakeEntry& take,
                                               platform::IoError* error,
                                               const std::atomic<bool>* stop) override {
    if (!pace_others) return ForwardingFileSystem::ListFolder(path, claim, take, error, stop);
    // The held folder first, so that the walk waits for it while the others come.
    std::vector<platform::DirEntry> held;
    std::vector<platform::DirEntry> others;
    const std::optional<platform::FolderId> id = ForwardingFileSystem::ListFolder(
        path, claim,
        [this, &path, &held, &others](const platform::DirEntry& entry) {
          (path + entry.name + "/" == gate_.path() ? held : others).push_back(entry);
        },
        error, stop);
    for (const platform::DirEntry& entry : held) take(entry);
    for (const platform::DirEntry& entry : others) take(entry);
    return id;
  }

  int Listings(const std::string& path) {
    const std::lock_guard lock(mutex_);
    return listings_[path];
  }

 private:
  void Count(const std::string& path) {
    {
      std::unique_lock lock(mutex_);
      ++listings_[path];
      if (path != gate_.path() && pace_others && gate_.reached()) {
        // Slow enough that other folders are done more often than the window's turn
        // comes, until the window has been heard from.
        heard_changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return heard_; });
        if (!heard_) ++others_before_heard_;
      }
    }
    gate_.WaitIfHeld(path);
  }

 public:
  // While the gate holds one folder, the others each take a while until Heard().
  bool pace_others = false;
  // The folders listed meanwhile, until now.
  int Heard() {
    const std::lock_guard lock(mutex_);
    heard_ = true;
    heard_changed_.notify_all();
    return others_before_heard_;
  }

 private:
  std::condition_variable heard_changed_;
  bool heard_ = false;
  int others_before_heard_ = 0;

  HeldPath& gate_;
  std::mutex mutex_;
  std::map<std::string, int> listings_;
};

// The window as the program runs it: on several threads.
class ParallelWindow {
 public:
  explicit ParallelWindow(platform::FileSystem& file_system)
      : core_(kBrenfoldWindow.core, file_system), form_(kBrenfoldWindow, core_.threads(8)) {
    form_.show();
    if (!QTest::qWaitForWindowActive(&form_)) ADD_FAILURE() << "the window never became active";
  }
  TForm1& form() { return form_; }
  template <typename Widget>
  Widget* Find(const char* name) {
    return form_.findChild<Widget*>(QString::fromLatin1(name));
  }
  QPlainTextEdit* Memo1() { return Find<QPlainTextEdit>("Memo1"); }
  void Start(const std::string& text_folder, const std::string& output_folder) {
    Find<QLineEdit>("InputFolderEdit")->setText(QString::fromStdString(text_folder));
    Find<QLineEdit>("OutputFolderEdit")->setText(QString::fromStdString(output_folder));
    QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
  }

 private:
  Core core_;
  TForm1 form_;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Runs `step` every few milliseconds, from inside whatever event loop runs, until it
// answers true.
class Poller {
 public:
  explicit Poller(std::function<bool()> step) : step_(std::move(step)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (step_()) timer_.stop();
    });
    timer_.start(5);
  }

 private:
  std::function<bool()> step_;
  QTimer timer_;
};

class LongRun : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write("text/a.txt", "first\n");
    temp.Write("text/slow/b.txt", "second\n");
    temp.Write("text/slow/c.htm", "<p>c</p>");
    temp.Write("text/z.txt", "last\n");
    temp.Write("out/mstext.htm", "the old page");
  }
  std::string SlowFolder() { return temp / "text/slow/"; }
  TempDir temp;
};

TEST_F(LongRun, WhileItWaitsTheWindowPaintsShowsHowFarAndTakesNoInput) {
  HeldPath gate(SlowFolder());
  GatedFileSystem file_system(gate);
  ParallelWindow window(file_system);
  PaintCounter painted(&window.form());
  BoxAnswerer answerer;
  QLineEdit* input = window.Find<QLineEdit>("InputFolderEdit");

  QString caption_during_run;
  int paints_before = -1;
  bool chooser_opened = false;
  Poller poller([&] {
    if (!gate.reached() || !window.form().windowTitle().contains(u"folders scanned")) {
      return false;
    }
    if (paints_before < 0) {
      caption_during_run = window.form().windowTitle();
      paints_before = painted.paints;
      window.form().update();
      // Typing, a folder button and Make Index again: none of them may act.
      TypeText(input, QStringLiteral("typed"));
      QTest::mouseClick(window.Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
      QTest::mouseClick(window.Find<QPushButton>("Button1"), Qt::LeftButton);
      chooser_opened = QApplication::activeModalWidget() != nullptr;
      return false;
    }
    if (painted.paints == paints_before) return false;
    gate.Release();
    return true;
  });
  window.Start(temp / "text", temp / "out");

  EXPECT_TRUE(caption_during_run.startsWith(u"Leafwick Ver1.3 - "));
  EXPECT_GT(painted.paints, paints_before);
  EXPECT_FALSE(chooser_opened);
  EXPECT_TRUE(answerer.boxes.empty());
  EXPECT_EQ(input->text(), QString::fromStdString(temp / "text"));
  EXPECT_EQ(file_system.Listings(temp / "text/"), 1);  // one run only
  // Afterwards nothing of the progress is left.
  EXPECT_EQ(window.form().windowTitle(), QStringLiteral("Leafwick Ver1.3"));
  EXPECT_EQ(window.Memo1()->toPlainText(),
            QStringLiteral("/slow/b.txt\n/slow/c.htm\n/a.txt\n/z.txt"));
  EXPECT_NE(ReadFile(temp / "out/mstext.htm").find("second"), std::string::npos);
}

// One folder held while the others keep coming, each a while after the one before: the
// window still gets its turn, long before the others are all done.
TEST_F(LongRun, TheWindowGetsItsTurnWhileOtherFoldersKeepArriving) {
  constexpr int kOthers = 300;
  for (int i = 0; i < kOthers; ++i) temp.Write("text/d" + std::to_string(i) + "/f.txt", "f\n");
  HeldPath gate(SlowFolder());
  GatedFileSystem file_system(gate);
  file_system.pace_others = true;
  ParallelWindow window(file_system);
  BoxAnswerer answerer;
  int others_before_turn = -1;
  Poller poller([&] {
    if (!gate.reached()) return false;
    others_before_turn = file_system.Heard();
    gate.Release();
    return true;
  });
  window.Start(temp / "text", temp / "out");
  EXPECT_TRUE(answerer.boxes.empty());
  EXPECT_GE(others_before_turn, 0);
  EXPECT_LT(others_before_turn, kOthers);
  EXPECT_NE(ReadFile(temp / "out/mstext.htm").find("second"), std::string::npos);
}

TEST_F(LongRun, TheCloseBoxEndsTheRunKeepingTheOldPageAndLeavingNothing) {
  struct Case {
    const char* phase;
    std::string gated;        // relative to the test's folder
    const char16_t* caption;  // what the caption shows meanwhile
  };
  const Case cases[] = {
      {"scan", "text/slow/", u"folders scanned"},
      {"page", "text/slow/b.txt", u"writing the page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    HeldPath gate(temp / c.gated);
    GatedFileSystem file_system(gate);
    ParallelWindow window(file_system);
    BoxAnswerer answerer;
    Poller poller([&] {
      if (!gate.reached() || !window.form().windowTitle().contains(c.caption)) return false;
      window.form().close();
      EXPECT_TRUE(window.form().isVisible());  // until the run has ended
      gate.Release();
      return true;
    });
    window.Start(temp / "text", temp / "out");

    EXPECT_FALSE(window.form().isVisible());
    EXPECT_TRUE(answerer.boxes.empty());
    EXPECT_EQ(ReadFile(temp / "out/mstext.htm"), "the old page");
    EXPECT_EQ(NamesIn(temp / "out"), std::vector<std::string>{"mstext.htm"});
  }
}

// Once the page is whole the box fills in pieces, and the window handles its events after
// each: the user looks on, or closes the window then, which leaves the new page and nothing
// beside it.
TEST_F(LongRun, TheBoxFillsInPiecesWhileTheWindowAnswersAndAClosedWindowKeepsTheNewPage) {
  constexpr int kLines = 1004;  // the fixture's four and these
  char name[32];
  for (int i = 0; i < kLines - 4; ++i) {
    std::snprintf(name, sizeof name, "text/many/f%04d.txt", i);
    temp.Write(name, "x\n");
  }
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close);
    temp.Write("out/mstext.htm", "the old page");
    HeldPath never_used;
    GatedFileSystem file_system(never_used);
    ParallelWindow window(file_system);
    BoxAnswerer answerer;
    std::vector<qsizetype> lines_at_turns;  // while the box was partly filled
    // At every turn the window takes.
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
      const qsizetype lines = window.Memo1()->toPlainText().count(u'\n') + 1;
      if (lines <= 1 || lines >= kLines) return;
      lines_at_turns.push_back(lines);
      if (close) window.form().close();
    });
    turns.start(0);
    window.Start(temp / "text", temp / "out");

    EXPECT_TRUE(answerer.boxes.empty());
    const std::string page = ReadFile(temp / "out/mstext.htm");
    EXPECT_NE(page.find("f0999.txt"), std::string::npos);
    EXPECT_TRUE(page.ends_with("</html>\r\n"));
    EXPECT_EQ(NamesIn(temp / "out"), std::vector<std::string>{"mstext.htm"});
    EXPECT_EQ(window.form().windowTitle(), QStringLiteral("Leafwick Ver1.3"));
    EXPECT_TRUE(window.Memo1()->toPlainText().contains(u"/many/f0000.txt\n/many/f0001.txt\n"));
    EXPECT_NE(window.form().isVisible(), close);
    if (close) {
      EXPECT_EQ(lines_at_turns.size(), 1u);  // the run ended at the turn after the close
    } else {
      EXPECT_GE(lines_at_turns.size(), 2u);
      EXPECT_EQ(window.Memo1()->toPlainText().count(u'\n') + 1, kLines);
    }
  }
}

TEST_F(LongRun, ThePageAndTheBoxAreTheOneThreadRunsByteForByte) {
  for (int folder = 0; folder < 30; ++folder) {
    for (int file = 0; file < 12; ++file) {
      const std::string name = "text/d" + std::to_string(folder % 5) + "/e" +
                               std::to_string(folder) + "/f" + std::to_string(file);
      temp.Write(name + (file % 3 == 0 ? ".txt" : ".htm"),
                 "line " + std::to_string(file) + "\r\nnext\n");
    }
  }
  temp.MakeFolder("one-thread");
  HeldPath never_used;
  GatedFileSystem file_system(never_used);
  ParallelWindow window(file_system);
  BoxAnswerer answerer;
  window.Start(temp / "text", temp / "out");
  EXPECT_TRUE(answerer.boxes.empty());

  std::unique_ptr<platform::FileSystem> native = platform::MakeNativeFileSystem();
  Core one_thread(kBrenfoldWindow.core, *native);
  RecordingWindow plain(temp / "text", temp / "one-thread");
  ASSERT_EQ(MakeIndex(one_thread, plain).result, MakeIndexOutcome::Result::kWritten);
  EXPECT_EQ(ReadFile(temp / "out/mstext.htm"), ReadFile(temp / "one-thread/mstext.htm"));
  std::string lines;
  for (const std::string& line : plain.box) lines += (lines.empty() ? "" : "\n") + line;
  EXPECT_EQ(window.Memo1()->toPlainText().toStdString(), lines);
}

TEST(FoundFilesBox, TheScrollBarMapsToLines) {
  constexpr int kLines = 10'000;
  FakeFileSystem fake;
  char name[32];
  for (int i = 0; i < kLines; ++i) {
    std::snprintf(name, sizeof name, "/t/in/f%05d.txt", i);
    fake.AddFile(name);
  }
  fake.AddFolder("/t/out");
  WindowUnderTest window(kBrenfoldWindow, fake);
  window.Show();
  BoxAnswerer answerer;
  window.MakeIndex(QStringLiteral("/t/in"), QStringLiteral("/t/out"));
  ASSERT_TRUE(answerer.boxes.empty());

  QPlainTextEdit* memo = window.Memo1();
  QScrollBar* bar = memo->verticalScrollBar();
  for (const int percent : {50, 90, 25}) {
    SCOPED_TRACE(percent);
    bar->setValue(bar->maximum() * percent / 100);
    QTextCursor top = memo->cursorForPosition(QPoint(4, 4));
    top.movePosition(QTextCursor::StartOfLine);
    top.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    const QString line = top.selectedText();  // "/f05000.txt"
    ASSERT_TRUE(line.startsWith(u"/f")) << line.toStdString();
    const int shown = line.mid(2, 5).toInt();
    EXPECT_NEAR(shown, kLines * percent / 100, kLines / 100) << line.toStdString();
  }
}

}  // namespace
}  // namespace brenfold::testing
