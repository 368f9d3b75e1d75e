// The main of the Qt tests: the program's own application object for every test, with its
// look and its default error handling, so that an escaped error shows in the error box as
// it would in the program.
#include <gtest/gtest.h>

#include "main_dialog/qt/application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // CTest lists the tests without the test environment, so no display is needed for that.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // CTest sets this too, for the runs themselves.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  brenfold::TApplication application(qt_argc, argv);
  return RUN_ALL_TESTS();
}
