#include "main_dialog/qt/application.h"

#include <QStyle>
#include <exception>

#include "main_dialog/qt/default_error_handling.h"
#include "main_dialog/qt/pictures.h"

namespace brenfold {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The classic, unthemed look on every desktop: Qt's own Windows style with its own
  // colours (button face), whatever the platform theme would choose.
  setStyle(QStringLiteral("Windows"));
  setPalette(style()->standardPalette());
  setWindowIcon(MainIcon());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowUnhandledError(error);
  }
  return false;
}

}  // namespace brenfold
