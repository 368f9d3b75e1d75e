// The main of the window tests: one application object for every test, as in the program.
#include <gtest/gtest.h>

#include "main_dialog/qt/application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // CTest sets this too; listing the tests for CTest happens without it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  brenfold::TApplication application(qt_argc, argv);
  return RUN_ALL_TESTS();
}
