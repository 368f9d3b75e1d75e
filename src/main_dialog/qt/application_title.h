// The application title (main_dialog/application_title.h) with Qt's strings.
#pragma once

#include <QString>

namespace brenfold {

// "/opt/MYTOOL.EXE" gives "Mytool"; letters lowered as Qt lowers them.
QString TitleFromExecutable(const QString& executable_path);

// The title of the running program, from the executable's own file name.
QString ApplicationTitle();

}  // namespace brenfold
