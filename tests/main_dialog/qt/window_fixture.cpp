#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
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
  InputFolderEdit()->clear();
  TypeText(InputFolderEdit(), text_folder);
  OutputFolderEdit()->clear();
  TypeText(OutputFolderEdit(), output_folder);
  QTest::mouseClick(Button1(), Qt::LeftButton);
}

void BoxAnswerer::PressEnter(QWidget* box) {
  QTest::keyClick(box, Qt::Key_Return);
}

BoxAnswerer::BoxAnswerer(Answer answer, std::function<void()> on_box)
    : answer_(std::move(answer)), on_box_(std::move(on_box)) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start(5);
}

void BoxAnswerer::Poll() {
  QWidget* box = QApplication::activeModalWidget();
  if (box == nullptr || !box->isVisible()) return;
  for (const QPointer<QWidget>& done : answered_) {
    if (done == box) return;
  }
  answered_.emplace_back(box);
  ShownBox shown;
  shown.title = box->windowTitle();
  shown.geometry = box->frameGeometry();
  if (auto* message_box = qobject_cast<QMessageBox*>(box)) {
    shown.text = message_box->text();
    shown.icon = message_box->icon();
    for (QAbstractButton* button : message_box->buttons()) shown.buttons << button->text();
  }
  boxes.push_back(shown);
  if (on_box_) on_box_();
  answer_(box);
}

}  // namespace brenfold::testing
