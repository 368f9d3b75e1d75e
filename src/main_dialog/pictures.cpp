/*
 * Builds two icons from compiled-in XPM pictures. The folder glyph is one strip of two equal
 * halves, normal and disabled, which are cut apart before each gets its own mask.
 */
#include "main_dialog/pictures.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>

#include "main_dialog/pictures/folder_glyph.xpm"
#include "main_dialog/pictures/mainicon.xpm"

namespace brenfold {

namespace {

// A glyph's background is whatever colour its bottom-left pixel has.
QPixmap WithBottomLeftTransparent(const QImage& image) {
  QPixmap pixmap = QPixmap::fromImage(image);
  // MaskOutColor leaves the matching pixels out of the mask, so these turn transparent wherever
  // they lie in the half.
  pixmap.setMask(QBitmap::fromImage(
      image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskOutColor)));
  return pixmap;
}

}  // namespace

QIcon FolderGlyph() {
  const QImage glyph(folder_glyph);
  const int half = glyph.width() / 2;
  QIcon icon;
  icon.addPixmap(WithBottomLeftTransparent(glyph.copy(0, 0, half, glyph.height())),
                 QIcon::Normal);
  icon.addPixmap(WithBottomLeftTransparent(glyph.copy(half, 0, half, glyph.height())),
                 QIcon::Disabled);
  return icon;
}

QIcon MainIcon() { return QIcon(QPixmap(mainicon)); }

}  // namespace brenfold
