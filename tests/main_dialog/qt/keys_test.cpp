// Keys in the main window: no default or cancel button, F1 does nothing, the found-files
// box takes typing, and the picture buttons are mouse-only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "window_fixture.h"

namespace brenfold::testing {
namespace {

TEST(Keys, EnterEscAndF1RunNothingAndCloseNothing) {
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  BoxAnswerer answerer;
  for (QWidget* control : std::initializer_list<QWidget*>{
           window.InputFolderEdit(), window.OutputFolderEdit(), window.Button1()}) {
    SCOPED_TRACE(control->objectName().toStdString());
    control->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F1}) {
      QTest::keyClick(control, key);
    }
    // Whatever the keys set going is handled before a call queued after them.
    bool handled = false;
    QMetaObject::invokeMethod(
        qApp, [&handled] { handled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&handled] { return handled; }));
  }
  EXPECT_TRUE(window.form().isVisible());
  EXPECT_TRUE(answerer.boxes.empty());
  EXPECT_EQ(window.Memo1()->toPlainText(), QStringLiteral("Found files."));
}

TEST(Keys, FoundFilesBoxTakesTypingAndEnterButTabLeavesIt) {
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  QPlainTextEdit* memo = window.Memo1();
  memo->setFocus();
  memo->moveCursor(QTextCursor::End);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, QStringLiteral("mine"));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Found files.\nmine"));
  QTest::keyClick(memo, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window.Button1());
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Found files.\nmine"));
}

TEST(Keys, PictureButtonsActOnReleaseAndLeaveTheFocusAlone) {
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  for (QToolButton* button : {window.SpeedButton1(), window.SpeedButton2()}) {
    SCOPED_TRACE(button->objectName().toStdString());
    // The chooser that the release opens is cancelled with Esc.
    BoxAnswerer answerer([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    QSignalSpy clicked(button, &QToolButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(answerer.boxes.empty());
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(answerer.boxes.size(), 1u);
    // The window gets its activation back later; the focus it will give back stays put.
    EXPECT_EQ(window.form().focusWidget(), window.InputFolderEdit());
  }
}

}  // namespace
}  // namespace brenfold::testing
