/*
 * Turns the XPM pictures compiled into the program into Qt icons, making the background of the
 * folder pictures transparent pixel by pixel.
 */
#include "main_dialog/qt/pictures.h"

#include <QImage>
#include <QPixmap>

#include "main_dialog/pictures/folder_glyph.xpm"
#include "main_dialog/pictures/mainicon.xpm"

namespace brenfold {

namespace {

// A glyph's background is whatever colour its bottom-left pixel has.
QPixmap WithBottomLeftTransparent(const QImage& image) {
  // In ARGB32, setPixel() takes a colour; in a palette format it would take an index into the
  // colour table.
  QImage picture = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb background = picture.pixel(0, picture.height() - 1);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixel(x, y) == background) picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
  }
  return QPixmap::fromImage(picture);
}

}  // namespace

QIcon FolderGlyph() {
  // Two pictures lie side by side: a strip 32 pixels wide would give halves starting at 0 and 16.
  const QImage glyph(folder_glyph);
  const int half = glyph.width() / 2;
  QIcon icon;
  icon.addPixmap(WithBottomLeftTransparent(glyph.copy(0, 0, half, glyph.height())), QIcon::Normal);
  icon.addPixmap(WithBottomLeftTransparent(glyph.copy(half, 0, half, glyph.height())),
                 QIcon::Disabled);
  return icon;
}

QIcon MainIcon() {
  return QIcon(QPixmap(mainicon));
}

}  // namespace brenfold
