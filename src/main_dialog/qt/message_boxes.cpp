#include "main_dialog/qt/message_boxes.h"

#include <QMessageBox>

#include "main_dialog/error_text.h"
#include "main_dialog/qt/application_title.h"

namespace brenfold {

namespace {

// Without a parent the box is application modal and Qt centres it on the screen; it
// wraps its text at about half the screen's width.
void ShowBox(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
}

}  // namespace

void ShowMessageBox(const QString& text) {
  ShowBox(QMessageBox::NoIcon, text);
}

void ShowErrorBox(const QString& message) {
  ShowBox(QMessageBox::Critical, QString::fromStdString(WithFullStop(message.toStdString())));
}

}  // namespace brenfold
