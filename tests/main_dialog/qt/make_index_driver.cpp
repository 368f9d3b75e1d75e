// The window program as brenfold's main starts it, with one press of Make Index on the two
// folders named:
//   make-index-driver TEXT_FOLDER OUTPUT_FOLDER
// so that a test can stop the very process shape of the window (its toolkit's threads and
// the core's) at a chosen moment. Exit status 0 when the page was written; a message box
// is answered at once and makes it 1.
#include <cstdio>

#include "main_dialog/qt/application.h"
#include "main_dialog/qt/main_dialog.h"
#include "main_dialog/window_start.h"
#include "main_dialog/window_variant.h"
#include "make_index_once.h"

int main(int argc, char** argv) {
  brenfold::StartWindowProgram();
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-index-driver TEXT_FOLDER OUTPUT_FOLDER\n");
    return 64;
  }
  int qt_argc = 1;
  brenfold::TApplication application(qt_argc, argv);
  brenfold::WindowCore core(brenfold::kBrenfoldWindow);
  brenfold::TForm1 form(brenfold::kBrenfoldWindow, core);
  return brenfold::testing::MakeIndexOnce(application, form, argv[1], argv[2]);
}
