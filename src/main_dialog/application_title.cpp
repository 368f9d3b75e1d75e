#include "main_dialog/application_title.h"

#include <QCoreApplication>

namespace brenfold {

QString TitleFromExecutable(const QString& executable_path) {
  QString name = executable_path.mid(executable_path.lastIndexOf(u'/') + 1);
  name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
  if (name.isEmpty()) return name;
  return name.front() + name.mid(1).toLower();
}

QString ApplicationTitle() {
  return TitleFromExecutable(QCoreApplication::applicationFilePath());
}

}  // namespace brenfold
