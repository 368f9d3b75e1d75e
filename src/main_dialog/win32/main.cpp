// brenfold.exe and brenfold-legacy.exe: the main window. Both programs are built from this
// file (main_dialog/window_variant.h picks the variant); brenfold-legacy's build for the
// system's A functions, brenfold's for its W functions (UNICODE).
#include <windows.h>

#include "main_dialog/win32/main_dialog.h"
#include "main_dialog/window_start.h"
#include "main_dialog/window_variant.h"

static_assert(brenfold::kProgramVariant.NarrowTexts() == (sizeof(TCHAR) == 1),
              "brenfold-legacy's texts are narrow, brenfold's wide");

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  brenfold::StartWindowProgram();
  // Sizes and places are screen pixels under any display setting.
  SetProcessDPIAware();
  brenfold::WindowCore core(brenfold::kProgramVariant);
  brenfold::TForm1 Form1(brenfold::kProgramVariant, core);
  Form1.Run(instance);
  return 0;
}
