// A Make Index through the main window, as a user's click runs it: the window opens
// (offscreen unless QT_QPA_PLATFORM says otherwise), both folder texts are set, Button1
// is clicked, and the program ends once the window has painted the found files.
//   bench-window TEXT_FOLDER OUTPUT_FOLDER
// Exit status 0 when the page was written, 1 otherwise; a message box would wait for a
// user, so one is answered at once and counts as a failure. The program ends without
// taking the window down: tearing down a box of 200,000 lines is not part of Make Index.
// On standard error it prints the peak resident memory of the whole run, in KiB:
//   bench-window: peak resident memory KIB KiB
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "main_dialog/qt/application.h"
#include "main_dialog/qt/main_dialog.h"
#include "main_dialog/window_start.h"
#include "make_index_once.h"

int main(int argc, char** argv) {
  // As the window's own main: before Qt starts a thread of its own.
  brenfold::StartWindowProgram();
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench-window TEXT_FOLDER OUTPUT_FOLDER\n");
    return 64;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  brenfold::TApplication application(qt_argc, argv);

  brenfold::WindowCore core(brenfold::kBrenfoldWindow);
  brenfold::TForm1 form(brenfold::kBrenfoldWindow, core);
  const int status = brenfold::testing::MakeIndexOnce(application, form, argv[1], argv[2],
                                                      [&form] { form.repaint(); });
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "bench-window: peak resident memory %ld KiB\n", usage.ru_maxrss);
  std::fflush(nullptr);
  std::_Exit(status);
}
