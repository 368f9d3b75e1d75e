// What the chooser's tests share: an application object that records escaped errors, and
// readable QString values in failure messages.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <exception>
#include <ostream>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '{';
  for (const QString& text : texts) *out << " \"" << text.toStdString() << '"';
  *out << " }";
}
QT_END_NAMESPACE

namespace brenfold::testing {

// Stands in for the window's application object: an exception that escapes an event
// handler is caught where the window's default error handling catches it, and its message
// is recorded for the test to look at instead of being shown.
class RecordingApplication : public QApplication {
 public:
  RecordingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      errors.emplace_back(error.what());
      return false;
    }
  }

  static RecordingApplication& Get() { return *static_cast<RecordingApplication*>(qApp); }

  std::vector<std::string> errors;
};

}  // namespace brenfold::testing
