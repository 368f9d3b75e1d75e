// The application object: the classic look, the icon, and the default error handling.
#pragma once

#include <QApplication>

namespace brenfold {

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);

  // The default error handling for whatever an event handler lets through (see
  // default_error_handling.h). An exception ends the handling of that event and shows in
  // the error box; the program goes on. This holds inside nested modal loops too, since
  // every event of every loop passes through here.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace brenfold
