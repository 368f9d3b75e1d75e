/*
 * Fits the toolkit-free title code to Qt's strings: paths cross over as UTF-8, and the callback
 * lowers letters through QString, so letters beyond ASCII are lowered too.
 */
#include "main_dialog/qt/application_title.h"

#include <QCoreApplication>

#include "main_dialog/application_title.h"

namespace brenfold {

QString TitleFromExecutable(const QString& executable_path) {
  const auto lower_case = [](std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
        .toLower()
        .toStdString();
  };
  return QString::fromStdString(
      TitleFromExecutable(executable_path.toStdString(), "/", lower_case));
}

QString ApplicationTitle() {
  return TitleFromExecutable(QCoreApplication::applicationFilePath());
}

}  // namespace brenfold
