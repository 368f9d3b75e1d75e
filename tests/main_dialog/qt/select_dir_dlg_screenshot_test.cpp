// Pictures of the two choosers, drawn offscreen into build/screenshots/ to be looked at;
// the test only checks that they were written.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTest>

#include "main_dialog/qt/select_dir_dlg.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

// Both requests are shown in the Brenfold variant, over folders whose names bring in Japanese
// text, a space and a leading dot.
TEST(SelectDirDlgScreenshot, BothChoosers) {
  testing::TempDir tree;
  for (const char* folder : {"文書/archive", "文書/Reports 2024", "文書/下書き", "文書/.cache"}) {
    tree.MakeFolder(folder);
  }
  for (const char* file : {"文書/readme.txt", "文書/メモ.txt", "文書/index.htm"}) {
    tree.Write(file, "");
  }
  // The requests name no folder here, so the chooser is to open at the process's current
  // directory.
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(tree / "文書")));
  // Made after the change of directory: a relative BRENFOLD_SCREENSHOT_DIR would land inside the
  // temporary tree.
  ASSERT_TRUE(QDir().mkpath(BRENFOLD_SCREENSHOT_DIR));

  const struct {
    TChooserRequest request;
    const char* file;
  } shots[] = {{TextFolderRequest(), "select-dir-text.png"},
               {OutputFolderRequest(), "select-dir-output.png"}};
  for (const auto& shot : shots) {
    TSelectDirDlg dialog(shot.request, kBrenfoldWindow);
    dialog.show();
    // grab() comes after the window is exposed, when its layout is settled.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString path = QStringLiteral(BRENFOLD_SCREENSHOT_DIR "/") + shot.file;
    EXPECT_TRUE(dialog.grab().save(path)) << path.toStdString();
  }
  QDir::setCurrent(saved);
}

}  // namespace
}  // namespace brenfold
