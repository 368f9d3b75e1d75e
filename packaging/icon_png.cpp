// Writes the program icon as a PNG for the desktop's icon theme, whose folders are named by
// the picture's size: icon_png SOURCE.xpm OUTPUT.png SIZE
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: icon_png SOURCE.xpm OUTPUT.png SIZE\n");
    return 64;
  }
  const QImage icon(QString::fromLocal8Bit(argv[1]), "XPM");
  if (icon.isNull()) {
    std::fprintf(stderr, "icon_png: cannot read %s\n", argv[1]);
    return 1;
  }
  const int size = std::atoi(argv[3]);
  if (icon.width() != size || icon.height() != size) {
    std::fprintf(stderr, "icon_png: %s is %dx%d, not %dx%d\n", argv[1], icon.width(), icon.height(),
                 size, size);
    return 1;
  }
  // Transparent pixels stay transparent: the PNG keeps an alpha channel.
  if (!icon.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "icon_png: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
