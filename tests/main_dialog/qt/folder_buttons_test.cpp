// The picture buttons: each opens its folder chooser and fills its box, through the real
// window and the real application object.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "main_dialog/qt/select_dir_dlg.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace brenfold {
namespace {

using testing::BoxAnswerer;
using testing::ReadFile;
using testing::TempDir;
using testing::WindowUnderTest;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Keeps the process's current directory for the tests that move it.
class FolderButtons : public ::testing::Test {
 protected:
  TempDir dir;
  QString previous = QDir::currentPath();
  void SetUp() override { ASSERT_TRUE(QDir::setCurrent(Q(dir.MakeFolder("start")))); }
  void TearDown() override { QDir::setCurrent(previous); }
};

// Answers the chooser that opens: runs `in_chooser` on it, then clicks OK or Cancel; any
// message box on the way is answered with Enter.
BoxAnswerer::Answer Choose(std::function<void(TSelectDirDlg*)> in_chooser, const char* button) {
  return testing::On<TSelectDirDlg>([in_chooser, button](TSelectDirDlg* chooser) {
    in_chooser(chooser);
    QTest::mouseClick(chooser->findChild<QPushButton*>(QString::fromLatin1(button)),
                      Qt::LeftButton);
  });
}

TEST_F(FolderButtons, TheTextFolderChooserFillsItsBoxWithTheOpenFolder) {
  dir.MakeFolder("docs/old");
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  window.InputFolderEdit()->setText(QStringLiteral("before"));
  {
    BoxAnswerer answerer(Choose(
        [&](TSelectDirDlg* chooser) { chooser->OpenFolder(Q(dir / "docs/old")); }, "OKButton"));
    QTest::mouseClick(window.SpeedButton1(), Qt::LeftButton);
  }
  EXPECT_EQ(window.InputFolderEdit()->text(), QDir(Q(dir / "docs/old")).canonicalPath());
  EXPECT_EQ(window.OutputFolderEdit()->text(), QString());
}

TEST_F(FolderButtons, CancelLeavesTheBoxButTheCurrentDirectoryMovedAndMakeIndexFollowsIt) {
  dir.Write("docs/a.txt", "moved here\r\n");
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  {
    BoxAnswerer answerer(Choose(
        [&](TSelectDirDlg* chooser) { chooser->OpenFolder(Q(dir / "docs")); }, "CancelButton"));
    QTest::mouseClick(window.SpeedButton2(), Qt::LeftButton);
  }
  EXPECT_EQ(window.OutputFolderEdit()->text(), QString());
  EXPECT_EQ(QDir::currentPath(), QDir(Q(dir / "docs")).canonicalPath());
  // Relative texts are now taken against the folder the chooser opened.
  {
    BoxAnswerer answerer;
    window.MakeIndex(QStringLiteral("."), QStringLiteral("."));
  }
  EXPECT_NE(ReadFile(dir / "docs/mstext.htm").find("moved here<br>"), std::string::npos);
}

TEST_F(FolderButtons, ATypedNewFolderIsCreatedInsideTheOpenFolderAndGoesInAsTyped) {
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  std::size_t boxes = 0;
  {
    BoxAnswerer answerer(Choose(
        [](TSelectDirDlg* chooser) {
          chooser->findChild<QLineEdit*>(QStringLiteral("EditBox"))
              ->setText(QStringLiteral("out/deeper"));
        },
        "OKButton"));
    QTest::mouseClick(window.SpeedButton2(), Qt::LeftButton);
    boxes = answerer.boxes.size();
  }
  EXPECT_EQ(boxes, 2u);  // the chooser, then the question, answered Yes
  EXPECT_EQ(window.OutputFolderEdit()->text(), QStringLiteral("out/deeper"));
  EXPECT_TRUE(QDir(Q(dir / "start/out/deeper")).exists());
}

TEST_F(FolderButtons, AnEmptyNameConfirmedIsAnErrorAndTheBoxKeepsItsText) {
  const struct {
    const WindowVariant* variant;
    QString error;
  } cases[] = {
      {&kBrenfoldWindow, QStringLiteral("ディレクトリを作成できません.")},
      {&kBrenfoldLegacyWindow, QStringLiteral("ディレクトリを作成することができません.")},
  };
  for (const auto& c : cases) {
    WindowUnderTest window(*c.variant);
    window.Show();
    window.OutputFolderEdit()->setText(QStringLiteral("kept"));
    std::vector<testing::ShownBox> boxes;
    {
      BoxAnswerer answerer(Choose(
          [](TSelectDirDlg* chooser) {
            chooser->findChild<QLineEdit*>(QStringLiteral("EditBox"))->clear();
          },
          "OKButton"));
      QTest::mouseClick(window.SpeedButton2(), Qt::LeftButton);
      boxes = answerer.boxes;
    }
    ASSERT_EQ(boxes.size(), 3u);  // the chooser, the question, the error
    EXPECT_EQ(boxes[2].text, c.error);
    EXPECT_EQ(boxes[2].icon, QMessageBox::Critical);
    EXPECT_EQ(window.OutputFolderEdit()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(window.form().isVisible());
  }
}

}  // namespace
}  // namespace brenfold
