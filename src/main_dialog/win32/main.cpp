// brenfold.exe and brenfold-legacy.exe: the main window. Both programs are built from this
// file; the build sets UNICODE for brenfold only, which picks the variant and the API.
#include <windows.h>

#include "main_dialog/win32/main_dialog.h"
#include "main_dialog/window_start.h"
#include "main_dialog/window_variant.h"

namespace {

#ifdef UNICODE
constexpr const brenfold::WindowVariant& kVariant = brenfold::kBrenfoldWindow;
#else
constexpr const brenfold::WindowVariant& kVariant = brenfold::kBrenfoldLegacyWindow;
#endif
static_assert(kVariant.NarrowTexts() == (sizeof(TCHAR) == 1));

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  brenfold::StartWindowProgram();
  // Sizes and places are screen pixels under any display setting.
  SetProcessDPIAware();
  brenfold::WindowCore core(kVariant);
  brenfold::TForm1 Form1(kVariant, core);
  Form1.Run(instance);
  return 0;
}
