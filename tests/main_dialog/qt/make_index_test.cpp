// Make Index through the window, end to end on folder trees the tests make: type both
// folders, click "Make Index", read the found-files box and the message box, check the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QTest>
#include <QTextDocument>

#include "main_dialog/qt/application_title.h"
#include "support/fake_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace brenfold::testing {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

class MakeIndexThroughWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write("text/b.txt", "second\n");
    temp.Write("text/sub/a.htm", "<p>a</p>");
    temp.Write("text/A.TXT", "first line\n");
    temp.MakeFolder("out");
  }
  TempDir temp;
};

TEST_F(MakeIndexThroughWindow, ListsTheEntriesAndWritesThePageWithoutAMessage) {
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  BoxAnswerer answerer;
  window.MakeIndex(Q(temp / "text"), Q(temp / "out"));
  EXPECT_TRUE(answerer.boxes.empty());
  EXPECT_EQ(window.Memo1()->toPlainText(), QStringLiteral("/sub/a.htm\n/A.TXT\n/b.txt"));
  const std::string page = ReadFile(temp / "out/mstext.htm");
  EXPECT_NE(page.find("<a href=\"../text/sub/a.htm\">"), std::string::npos);
  EXPECT_NE(page.find("first line"), std::string::npos);

  // A second press refills the box rather than adding to it.
  QTest::mouseClick(window.Button1(), Qt::LeftButton);
  EXPECT_EQ(window.Memo1()->toPlainText(), QStringLiteral("/sub/a.htm\n/A.TXT\n/b.txt"));
  EXPECT_TRUE(window.form().isVisible());
}

TEST_F(MakeIndexThroughWindow, TheBoxIsFilledInOneStepHoweverManyEntries) {
  // Line-by-line appends would make a run of 200,000 files wait on the box.
  for (int i = 0; i < 200; ++i) temp.Write("many/f" + std::to_string(i) + ".txt", "");
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  int changes = 0;
  QObject::connect(window.Memo1()->document(), &QTextDocument::contentsChange,
                   [&changes] { ++changes; });
  BoxAnswerer answerer;
  window.MakeIndex(Q(temp / "many"), Q(temp / "out"));
  EXPECT_EQ(window.Memo1()->toPlainText().split(u'\n').size(), 200);
  EXPECT_LE(changes, 2);
}

TEST_F(MakeIndexThroughWindow, NothingFoundKeepsWhatTheUserTypedInTheBox) {
  temp.MakeFolder("empty");
  temp.Write("only-page/MSTEXT.HTM", "old");
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  window.Memo1()->setPlainText(QStringLiteral("typed by hand"));
  for (const char* folder : {"empty", "only-page", "missing"}) {
    SCOPED_TRACE(folder);
    BoxAnswerer answerer;
    window.MakeIndex(Q(temp / folder), Q(temp / "out"));
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, QStringLiteral("TEXT File not Found."));
    EXPECT_EQ(window.Memo1()->toPlainText(), QStringLiteral("typed by hand"));
  }
  EXPECT_EQ(ReadFile(temp / "only-page/MSTEXT.HTM"), "old");
  EXPECT_FALSE(std::filesystem::exists(temp / "out/mstext.htm"));
}

TEST_F(MakeIndexThroughWindow, OutputErrorShowsAfterTheBoxWasRefilled) {
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  QString memo_while_box_open;
  BoxAnswerer answerer(BoxAnswerer::PressEnter,
                       [&] { memo_while_box_open = window.Memo1()->toPlainText(); });
  window.MakeIndex(Q(temp / "text"), Q(temp / "no-such-folder"));
  ASSERT_EQ(answerer.boxes.size(), 1u);
  EXPECT_EQ(answerer.boxes[0].text, QStringLiteral("File output error."));
  EXPECT_EQ(memo_while_box_open, QStringLiteral("/sub/a.htm\n/A.TXT\n/b.txt"));
}

TEST_F(MakeIndexThroughWindow, MessageBoxIsTitledCentredWithoutIconAndOkCloses) {
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  const std::pair<const char*, BoxAnswerer::Answer> answers[] = {
      {"Enter", BoxAnswerer::PressEnter},
      {"Esc", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }},
      {"close box", [](QWidget* box) { box->close(); }},
  };
  for (const auto& [how, answer] : answers) {
    SCOPED_TRACE(how);
    BoxAnswerer answerer(answer);
    window.MakeIndex(Q(temp / "missing"), Q(temp / "out"));
    ASSERT_EQ(answerer.boxes.size(), 1u);
    const ShownBox& box = answerer.boxes[0];
    EXPECT_EQ(box.title, ApplicationTitle());
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
    const QPoint screen_centre = QApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((box.geometry.center() - screen_centre).manhattanLength(), 4);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST_F(MakeIndexThroughWindow, LegacyPassesBoxTextsThroughTheNarrowCodePage) {
  // In ISO-8859-1 the folder typed as "日本" reaches the core as "??", and the name byte
  // 0xE9 shows in the box as "é".
  temp.Write(
      "latin/?"
      "?/\xE9.txt",
      "x\n");
  WindowUnderTest window(kBrenfoldLegacyWindow, "ISO-8859-1");
  window.Show();
  BoxAnswerer answerer;
  window.MakeIndex(Q(temp / "latin/") + QStringLiteral("日本"), Q(temp / "out"));
  EXPECT_TRUE(answerer.boxes.empty());
  EXPECT_EQ(window.Memo1()->toPlainText(), QStringLiteral("/é.txt"));
  EXPECT_TRUE(std::filesystem::exists(temp / "out/mstext.htm"));
}

TEST_F(MakeIndexThroughWindow, BrenfoldTakesBoxTextsAsUtf8) {
  temp.Write("text/日本/メモ.txt", "x\n");
  WindowUnderTest window(kBrenfoldWindow, "ISO-8859-1");
  window.Show();
  BoxAnswerer answerer;
  window.MakeIndex(Q(temp / "text/日本"), Q(temp / "out"));
  EXPECT_TRUE(answerer.boxes.empty());
  EXPECT_EQ(window.Memo1()->toPlainText(), QStringLiteral("/メモ.txt"));
}

// A name that is no UTF-8 but EUC-JP (日本), made in an EUC-JP locale, shows as its
// characters there; beside it a UTF-8 one.
TEST_F(MakeIndexThroughWindow, BrenfoldShowsNamesInTheLocalesOwnCharacterSetAsItsCharacters) {
  temp.Write("euc/\xC6\xFC\xCB\xDC.txt", "x\n");
  temp.Write("euc/\xE3\x83\xA1.txt", "x\n");
  WindowUnderTest window(kBrenfoldWindow, "EUC-JP");
  window.Show();
  BoxAnswerer answerer;
  window.MakeIndex(Q(temp / "euc"), Q(temp / "out"));
  EXPECT_TRUE(answerer.boxes.empty());
  QStringList lines = window.Memo1()->toPlainText().split(u'\n');
  lines.sort();
  EXPECT_EQ(lines, (QStringList{QStringLiteral("/メ.txt"), QStringLiteral("/日本.txt")}));
}

// Notes the paths Make Index hands the file system, which answers from a fake tree.
TEST(MakeIndexThroughWindowBoxes, APastedFolderTextOfAnyLengthReachesTheCommandWhole) {
  // Far beyond the toolkit's default limit of 32,767 characters; the runs of slashes
  // still name /t/in and /t/out, so the command can go all the way to the page.
  constexpr int kLength = 100'000;
  const QString text_folder = QString(kLength - 4, u'/') + QStringLiteral("t/in");
  const QString output_folder = QString(kLength - 5, u'/') + QStringLiteral("t/out");
  FakeFileSystem fake;
  fake.AddFile("/t/in/a.txt", "line\n");
  fake.AddFolder("/t/out");
  // What the run lists and replaces.
  ForwardingFileSystem file_system(fake);
  std::vector<std::string> listed;
  std::vector<std::string> replaced;
  file_system.before_listing = [&](const std::string& path) { listed.push_back(path); };
  file_system.before_replacement = [&](const std::string& target) { replaced.push_back(target); };
  WindowUnderTest window(kBrenfoldWindow, file_system);
  window.Show();
  for (auto [box, text] : {std::pair{window.InputFolderEdit(), text_folder},
                           std::pair{window.OutputFolderEdit(), output_folder}}) {
    QApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keySequence(box, QKeySequence::Paste);
    EXPECT_EQ(box->text().size(), kLength);
    EXPECT_TRUE(box->text() == text);  // not printed: 100,000 characters
  }
  BoxAnswerer answerer;
  QTest::mouseClick(window.Button1(), Qt::LeftButton);
  EXPECT_TRUE(answerer.boxes.empty());
  EXPECT_EQ(window.Memo1()->toPlainText(), QStringLiteral("/a.txt"));
  ASSERT_FALSE(listed.empty());
  EXPECT_TRUE(listed[0].starts_with(text_folder.toStdString()));
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_TRUE(replaced[0].starts_with(output_folder.toStdString()));
  EXPECT_EQ(fake.committed.size(), 1u);  // the page was written
}

}  // namespace
}  // namespace brenfold::testing
