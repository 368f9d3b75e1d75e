// The main window on the real file system or on one of the test's own.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>
#include <string_view>

#include "main_dialog/qt/main_dialog.h"
#include "main_dialog/qt/support/box_answerer.h"
#include "platform/file_system.h"
#include "support/core.h"

namespace brenfold::testing {

class WindowUnderTest {
 public:
  explicit WindowUnderTest(const WindowVariant& variant, std::string_view charset = "UTF-8");
  // With a file system of the test's own.
  WindowUnderTest(const WindowVariant& variant, platform::FileSystem& file_system);

  TForm1& form() { return *form_; }
  // Shows the window and waits until it is active.
  void Show();

  // The controls, found by the names the form gives them.
  QLineEdit* InputFolderEdit() { return Find<QLineEdit>("InputFolderEdit"); }
  QLineEdit* OutputFolderEdit() { return Find<QLineEdit>("OutputFolderEdit"); }
  QPlainTextEdit* Memo1() { return Find<QPlainTextEdit>("Memo1"); }
  QPushButton* Button1() { return Find<QPushButton>("Button1"); }
  QToolButton* SpeedButton1() { return Find<QToolButton>("SpeedButton1"); }
  QToolButton* SpeedButton2() { return Find<QToolButton>("SpeedButton2"); }

  // Types both folders the way a user does and clicks "Make Index".
  void MakeIndex(const QString& text_folder, const QString& output_folder);

 private:
  template <typename Widget>
  Widget* Find(const char* name) {
    return form_->findChild<Widget*>(QString::fromLatin1(name));
  }

  std::unique_ptr<platform::FileSystem> native_;
  Core core_;
  std::unique_ptr<TForm1> form_;
};

// Types the text into the widget as key presses.
void TypeText(QWidget* widget, const QString& text);

}  // namespace brenfold::testing
