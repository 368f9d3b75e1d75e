#include "main_dialog/qt/application.h"

#include <QStyle>
#include <QThreadPool>
#include <exception>

#include "main_dialog/qt/default_error_handling.h"
#include "main_dialog/qt/pictures.h"

namespace brenfold {

namespace {

// Qt paints a large fill (a scroll bar's groove) in parts on its global thread pool and
// waits for them, also for a part given to a pool thread that could not start, which then
// never comes. Where the process may start few threads (a process limit nearly used, the
// run's threads holding the rest), the window would hang at a repaint. One pool thread,
// started at once and kept for the program's life, takes every part in turn.
void KeepOnePaintingThread() {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(1);
  pool->setExpiryTimeout(-1);
  pool->start([] {});
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The classic, unthemed look on every desktop: Qt's own Windows style with its own
  // colours (button face), whatever the platform theme would choose.
  setStyle(QStringLiteral("Windows"));
  setPalette(style()->standardPalette());
  setWindowIcon(MainIcon());
  KeepOnePaintingThread();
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
