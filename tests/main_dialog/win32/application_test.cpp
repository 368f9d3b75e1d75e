// The application window and the main window in this process, where their icons can be
// asked for: Wine answers WM_GETICON to no other process. The taskbar and the task switcher
// show the application window's icons; the main window's title bar, a dialog frame without
// an icon of its own, shows none.
#include "main_dialog/win32/application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dialog_driver.h"
#include "indexing/core_setup.h"
#include "main_dialog/win32/main_dialog.h"
#include "main_dialog/window_variant.h"

namespace brenfold {
namespace {

using namespace std::chrono_literals;

bool HasIcon(HWND window) {
  return SendMessageW(window, WM_GETICON, ICON_BIG, 0) != 0 ||
         SendMessageW(window, WM_GETICON, ICON_SMALL, 0) != 0 ||
         GetClassLongPtrW(window, GCLP_HICON) != 0 || GetClassLongPtrW(window, GCLP_HICONSM) != 0;
}

BOOL CALLBACK FindMainWindow(HWND window, LPARAM lparam) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
      std::wstring(class_name) != L"#32770") {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(lparam) = window;
  return FALSE;
}

// On a desktop of the test's own, as the programs the dialog tests start: the default
// desktop lives on the X server of whichever test process made it, which may be gone.
class Win32Application : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::UseTestDesktop(); }
  static void TearDownTestSuite() { testing::ForgetTestDesktop(); }
};

TEST_F(Win32Application, TheApplicationWindowHoldsTheIconsAndTheMainWindowNone) {
  const CoreSetUp core(kBrenfoldWindow.core);
  TForm1 form(kBrenfoldWindow, core);
  std::atomic<bool> ran{false};
  std::thread ui([&form, &ran] {
    testing::JoinTestDesktop();
    form.Run(GetModuleHandleW(nullptr));
    ran = true;
  });
  HWND window = nullptr;
  // A Wine that many tests share at once may take a while to show it. This thread answers
  // what is sent to it meanwhile, as a thread of a window program does: a window being
  // made or shown may wait on every thread of its process.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (window == nullptr && !ran && std::chrono::steady_clock::now() < deadline) {
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&window));
    if (window != nullptr) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  if (window == nullptr) {
    ui.detach();  // the process ends with the test; a joinable thread would abort it first
    FAIL() << (ran ? "the window program ended without showing its main window"
                   : "the main window did not show within 60 s");
  }
  HWND application = GetWindow(window, GW_OWNER);
  EXPECT_NE(application, nullptr);
  if (application != nullptr) {
    EXPECT_NE(SendMessageW(application, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(application, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_NE(GetClassLongPtrW(application, GCLP_HICON), 0);
  }
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  EXPECT_FALSE(HasIcon(window));
  PostMessageW(window, WM_CLOSE, 0, 0);
  ui.join();
}

}  // namespace
}  // namespace brenfold
