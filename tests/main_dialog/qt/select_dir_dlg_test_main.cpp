#include <gtest/gtest.h>

#include "main_dialog/qt/select_dir_dlg_test_support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // CTest lists the tests without the test environment, so no display is needed for that.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  brenfold::testing::RecordingApplication application(argc, argv);
  application.setApplicationName(QStringLiteral("brenfold"));
  return RUN_ALL_TESTS();
}
