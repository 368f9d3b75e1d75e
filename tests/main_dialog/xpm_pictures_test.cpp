// xpm-pictures, run as the build runs it on the real drawings, against Qt's own reading of
// the same XPM sources: the Windows bitmap and icon show the very pixels the Linux window
// shows.
#include "xpm_pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace brenfold::pictures {
namespace {

std::string Bytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

unsigned Word(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

class XpmPictures : public ::testing::Test {
 protected:
  // Runs the tool; its exit status.
  int Run(const char* source, const QString& output, const char* width = "") {
    const std::string command = std::string(BRENFOLD_XPM_PICTURES) + " " + BRENFOLD_PICTURES_DIR +
                                "/" + source + " " + output.toStdString() + " " + width;
    return std::system(command.c_str());
  }
  QString Out(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  static QImage Drawing(const char* source) {
    return QImage(QStringLiteral(BRENFOLD_PICTURES_DIR "/") + QString::fromLatin1(source), "XPM");
  }

  QTemporaryDir dir_;
};

TEST_F(XpmPictures, FolderGlyphBitmapIsTheNormalHalfInSixteenColours) {
  ASSERT_EQ(Run("folder_glyph.xpm", Out("glyph.bmp"), "16"), 0);
  const std::string bytes = Bytes(Out("glyph.bmp"));
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(Word(bytes, 28), 4u);  // bits per pixel

  const QImage bitmap(Out("glyph.bmp"), "BMP");
  const QImage drawing = Drawing("folder_glyph.xpm");
  ASSERT_EQ(drawing.size(), QSize(32, 16));
  ASSERT_EQ(bitmap.size(), QSize(16, 16));
  ASSERT_EQ(bitmap.colorCount(), 16);
  EXPECT_EQ(bitmap.color(7), qRgb(191, 191, 191));
  EXPECT_EQ(bitmap.color(8), qRgb(127, 127, 127));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(QColor(bitmap.pixel(x, y)), QColor(drawing.pixel(x, y))) << x << "," << y;
    }
  }
  EXPECT_EQ(QColor(bitmap.pixel(0, 15)), QColor(128, 0, 128));  // purple: drawn transparent
}

TEST_F(XpmPictures, MainIconIsOneSixteenColourImageWithItsMask) {
  ASSERT_EQ(Run("mainicon.xpm", Out("main.ico")), 0);
  const std::string bytes = Bytes(Out("main.ico"));
  ASSERT_GT(bytes.size(), 22u);
  EXPECT_EQ(Word(bytes, 4), 1u);                         // one image
  EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 32u);  // 32 x 32
  EXPECT_EQ(static_cast<unsigned char>(bytes[8]), 16u);  // 16 colours
  EXPECT_EQ(Word(bytes, 12), 4u);                        // bits per pixel

  const QImage icon = QImage(Out("main.ico"), "ICO").convertToFormat(QImage::Format_ARGB32);
  const QImage drawing = Drawing("mainicon.xpm").convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  ASSERT_EQ(drawing.size(), QSize(32, 32));
  int transparent = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QRgb want = drawing.pixel(x, y);
      const QRgb got = icon.pixel(x, y);
      ASSERT_EQ(qAlpha(got), qAlpha(want)) << x << "," << y;
      if (qAlpha(want) == 0) {
        ++transparent;
      } else {
        ASSERT_EQ(QColor(got), QColor(want)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(transparent, 0);
}

TEST_F(XpmPictures, RefusesWhatTheResourcesCannotHold) {
  std::string error;
  // A colour outside the palette.
  EXPECT_FALSE(ParseXpm(R"("1 1 1 1", "x c #123456", "x")", &error));
  EXPECT_NE(error.find("palette"), std::string::npos) << error;
  // A row too short for the header's width.
  EXPECT_FALSE(ParseXpm(R"("2 1 1 1", "x c #000000", "x")", &error));
  // A transparent pixel has no place in a bitmap.
  std::ofstream(Out("hole.xpm").toStdString()) << R"("1 1 1 1", "x c None", "x")";
  const std::string command = std::string(BRENFOLD_XPM_PICTURES) + " " +
                              Out("hole.xpm").toStdString() + " " + Out("hole.bmp").toStdString() +
                              " 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace brenfold::pictures
