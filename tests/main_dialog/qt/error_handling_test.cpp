// The default error handling and the application title, as the Qt front end shows them.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <stdexcept>

#include "main_dialog/qt/application_title.h"
#include "main_dialog/qt/default_error_handling.h"
#include "main_dialog/qt/message_boxes.h"
#include "support/fake_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace brenfold::testing {
namespace {

TEST(ApplicationTitle, FileNameCutAtTheFirstDotRestInLowerCase) {
  const std::pair<const char*, const char*> rows[] = {
      {"/work/build/brenfold", "brenfold"},
      {"/work/build/brenfold-legacy", "brenfold-legacy"},
      {"/opt/MYTOOL.EXE", "Mytool"},
      {"MYTOOL.EXE", "Mytool"},
      {"/a.b/LeafWick.tar.gz", "Leafwick"},
      {"/opt/ÄRGER", "Ärger"},
      {"/opt/.hidden", ""},
  };
  // The first character keeps its case and the rest is lowered, so "MYTOOL" gives "Mytool" but
  // "brenfold" stays as it is. Dots in folder names do not count, and a name that begins with a
  // dot leaves nothing.
  for (const auto& [path, title] : rows) {
    EXPECT_EQ(TitleFromExecutable(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
  }
  // Taken from the running test program, so renaming that executable means changing this text.
  EXPECT_EQ(ApplicationTitle(), QStringLiteral("main_dialog_tests"));
}

TEST(DefaultErrorHandling, ExceptionInAHandlerShowsTheErrorBoxAndTheWindowGoesOn) {
  // A file system that throws from the first listing only, then finds nothing.
  FakeFileSystem empty;
  ForwardingFileSystem file_system(empty);
  // Lives outside the lambda, which captures it by reference, so that the second press finds it
  // set and reaches the empty file system.
  bool failed = false;
  file_system.before_listing = [&](const std::string&) {
    if (failed) return;
    failed = true;
    throw std::runtime_error("フォルダを読めません");
  };
  WindowUnderTest window(kBrenfoldWindow, file_system);
  window.Show();
  // Has to be in place before the press, because the error box opens and is answered while
  // MakeIndex is still running.
  BoxAnswerer answerer;
  window.MakeIndex(QStringLiteral("/x"), QStringLiteral("/y"));
  ASSERT_EQ(answerer.boxes.size(), 1u);
  EXPECT_EQ(answerer.boxes[0].title, ApplicationTitle());
  EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Critical);
  // The handler adds a full stop to the exception's text.
  EXPECT_EQ(answerer.boxes[0].text, QStringLiteral("フォルダを読めません."));
  EXPECT_EQ(answerer.boxes[0].buttons, QStringList{QStringLiteral("OK")});

  // The window still answers: the next press runs to its own message.
  EXPECT_TRUE(window.form().isVisible());
  // The listing no longer throws and finds no files, so this box is the program's own message,
  // without the error icon. The answerer keeps the earlier box, hence two in all.
  QTest::mouseClick(window.Button1(), Qt::LeftButton);
  ASSERT_EQ(answerer.boxes.size(), 2u);
  EXPECT_EQ(answerer.boxes[1].text, QStringLiteral("TEXT File not Found."));
  EXPECT_EQ(answerer.boxes[1].icon, QMessageBox::NoIcon);
}

// A dialog whose Help button throws, as a folder chooser's does, from inside its exec().
class DialogWithFailingHelp : public QDialog {
 public:
  DialogWithFailingHelp() : help(new QPushButton(QStringLiteral("Help"), this)) {
    // The first of two ways to the error box: an exception from a connected handler. The receiver
    // below takes the other, an exception out of event().
    ConnectHandler(help, &QPushButton::clicked, this, &DialogWithFailingHelp::HelpClick);
  }
  void HelpClick() { throw std::runtime_error("ヘルプがありません。"); }
  QPushButton* help;
};

// An event handler that throws: what the application object catches.
class FailingReceiver : public QObject {
 public:
  bool event(QEvent* event) override {
    // Limited to the posted event type, so other events still get QObject's handling.
    if (event->type() == QEvent::User) throw std::runtime_error("壊れました");
    return QObject::event(event);
  }
};

TEST(DefaultErrorHandling, ExceptionsInsideANestedModalLoopLeaveThatLoopRunning) {
  DialogWithFailingHelp chooser;
  FailingReceiver receiver;
  bool open_after_errors = false;
  // The chooser is modal too: left to the test, so that a poll between the error boxes
  // cannot press its Help button once more.
  BoxAnswerer answerer([&chooser](QWidget* box) {
    if (box != &chooser) BoxAnswerer::PressEnter(box);
  });
  QTimer::singleShot(0, [&] {
    QTest::mouseClick(chooser.help, Qt::LeftButton);
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QTimer::singleShot(0, [&] {
      open_after_errors = chooser.isVisible();
      chooser.accept();
    });
  });
  EXPECT_EQ(chooser.exec(), QDialog::Accepted);
  EXPECT_TRUE(open_after_errors);
  std::vector<ShownBox> boxes;
  for (const ShownBox& box : answerer.boxes) {
    if (box.type->inherits(&QMessageBox::staticMetaObject)) boxes.push_back(box);
  }
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("ヘルプがありません。."));
  EXPECT_EQ(boxes[1].text, QStringLiteral("壊れました."));
  for (const ShownBox& box : boxes) {
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title, ApplicationTitle());
  }
}

}  // namespace
}  // namespace brenfold::testing
