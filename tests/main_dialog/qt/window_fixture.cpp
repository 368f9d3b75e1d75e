/*
 * Builds the Qt main window over a core and a file system, then works it with key and mouse
 * events. The core is made before the form, which takes its context, and destroyed after it. A
 * test calls Show when it needs an active window; MakeIndex fills both folder boxes through
 * TypeText and clicks the button.
 */
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace brenfold::testing {

WindowUnderTest::WindowUnderTest(const WindowVariant& variant, std::string_view charset)
    : native_(platform::MakeNativeFileSystem()),
      core_(variant.core, *native_, charset),
      form_(std::make_unique<TForm1>(variant, core_.context())) {}

WindowUnderTest::WindowUnderTest(const WindowVariant& variant, platform::FileSystem& file_system)
    : core_(variant.core, file_system), form_(std::make_unique<TForm1>(variant, core_.context())) {}

void WindowUnderTest::Show() {
  form_->show();
  if (!QTest::qWaitForWindowActive(form_.get())) ADD_FAILURE() << "the window never became active";
}

void TypeText(QWidget* widget, const QString& text) {
  // QTest::keyClicks knows ASCII only; a key event that carries its text is what an
  // input method delivers for any other character.
  for (const QChar character : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &press);
  }
}

void WindowUnderTest::MakeIndex(const QString& text_folder, const QString& output_folder) {
  // Typed text adds to what the box holds, so each is emptied first.
  InputFolderEdit()->clear();
  TypeText(InputFolderEdit(), text_folder);
  OutputFolderEdit()->clear();
  TypeText(OutputFolderEdit(), output_folder);
  QTest::mouseClick(Button1(), Qt::LeftButton);
}

}  // namespace brenfold::testing
