/*
 * Runs one click inside a live Qt event loop, while a repeating timer closes the modal boxes that
 * the click opens.
 */
#include "make_index_once.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>

namespace brenfold::testing {

int MakeIndexOnce(QApplication& application, TForm1& form, const char* text_folder,
                  const char* output_folder, const std::function<void()>& after_run) {
  form.show();
  form.findChild<QLineEdit*>(QStringLiteral("InputFolderEdit"))
      ->setText(QString::fromLocal8Bit(text_folder));
  form.findChild<QLineEdit*>(QStringLiteral("OutputFolderEdit"))
      ->setText(QString::fromLocal8Bit(output_folder));
  int status = 0;
  // A modal box keeps click() from returning but runs an event loop of its own, which still fires
  // this timer.
  QTimer answer_boxes;
  QObject::connect(&answer_boxes, &QTimer::timeout, [&status] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      status = 1;
      box->close();
    }
  });
  answer_boxes.start(10);
  // Waits for exec(), as a quit() before the loop runs has no effect.
  QTimer::singleShot(0, [&] {
    form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    if (after_run) after_run();
    application.quit();
  });
  application.exec();
  return status;
}

}  // namespace brenfold::testing
