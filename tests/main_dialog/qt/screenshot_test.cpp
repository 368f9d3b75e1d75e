// Pictures of both windows as they open, to be looked at: build/screenshots/brenfold.png
// and brenfold-legacy.png.
#include <gtest/gtest.h>

#include <QDir>

#include "window_fixture.h"

namespace brenfold::testing {
namespace {

TEST(Screenshot, EachVariantsWindow) {
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(BRENFOLD_SCREENSHOT_DIR)));
  for (const WindowVariant* variant : {&kBrenfoldWindow, &kBrenfoldLegacyWindow}) {
    WindowUnderTest window(*variant);
    window.Show();
    const QString path = QStringLiteral(BRENFOLD_SCREENSHOT_DIR "/%1.png")
                             .arg(QString::fromUtf8(variant->core.program_name));
    const QImage picture = window.form().grab().toImage();
    EXPECT_EQ(picture.size(), QSize(454, 295));
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
  }
}

}  // namespace
}  // namespace brenfold::testing
