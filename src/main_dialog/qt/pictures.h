// The pictures the program carries, drawn in pictures/*.xpm with the 16-colour palette.
#pragma once

#include <QIcon>

namespace brenfold {

// The picture buttons' folder: the normal image and the disabled one.
QIcon FolderGlyph();

// MAINICON, the window's and the application's icon.
QIcon MainIcon();

}  // namespace brenfold
