// brenfold and brenfold-legacy: the main window. Both programs are built from this file
// (main_dialog/window_variant.h picks the variant).
#include "main_dialog/qt/application.h"
#include "main_dialog/qt/main_dialog.h"
#include "main_dialog/qt/no_display_guard.h"
#include "main_dialog/window_start.h"
#include "main_dialog/window_variant.h"

int main(int argc, char** argv) {
  // Before Qt starts a thread of its own.
  brenfold::StartWindowProgram();
  // Sizes and places are screen pixels under any display setting.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // The program reads no command-line argument, not even Qt's own (-style, -platform).
  int qt_argc = argc > 0 ? 1 : 0;
  // Where the window cannot open, one line says why and what does the job without it.
  brenfold::NoDisplayGuard no_display(brenfold::NoDisplayMessage(brenfold::kProgramVariant));
  brenfold::TApplication application(qt_argc, argv);
  no_display.Started();

  brenfold::WindowCore core(brenfold::kProgramVariant);

  brenfold::TForm1 Form1(brenfold::kProgramVariant, core);
  Form1.setObjectName(QStringLiteral("Form1"));
  Form1.show();
  return application.exec();
}
