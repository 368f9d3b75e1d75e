// The application title: the caption of every message and error box.
#pragma once

#include <QString>

namespace brenfold {

// The executable's file name without its folder, cut before its first dot, every
// character after the first in lower case: "/opt/MYTOOL.EXE" gives "Mytool".
QString TitleFromExecutable(const QString& executable_path);

// The title of the running program, from the executable's own file name.
QString ApplicationTitle();

}  // namespace brenfold
