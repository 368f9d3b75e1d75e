#include "main_dialog/win32/application.h"

namespace brenfold {

namespace {

constexpr TCHAR kClassName[] = TEXT("TApplication");

struct OwnedSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindOwned(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<OwnedSearch*>(lparam);
  if (GetWindow(window, GW_OWNER) != search->owner || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// The window in front of the program's others: the main window, or the chooser or box that
// is modal over it, and so on; the application window itself before the main window shows.
HWND Front(HWND application) {
  HWND front = application;
  for (int depth = 0; depth < 16; ++depth) {
    OwnedSearch search{front, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindOwned, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) break;
    front = search.found;
  }
  return front;
}

}  // namespace

TApplication::TApplication(HINSTANCE instance, const TString& title) : instance_(instance) {
  icon_ =
      static_cast<HICON>(LoadImage(instance, TEXT("MAINICON"), IMAGE_ICON,
                                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  small_icon_ = static_cast<HICON>(LoadImage(instance, TEXT("MAINICON"), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  WNDCLASSEX window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = icon_;
  window_class.hIconSm = small_icon_;
  window_class.lpszClassName = kClassName;
  RegisterClassEx(&window_class);
  // Visible, for the taskbar to give it an entry, but of no size, so that nothing of it
  // shows. A pop-up window without a sizing border keeps the size it is given.
  window_ = CreateWindowEx(WS_EX_APPWINDOW, kClassName, title.c_str(),
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS,
                           GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                           0, nullptr, nullptr, instance, nullptr);
  if (window_ == nullptr) return;
  // The window's own icons too, which WM_GETICON (the task switcher's question) answers.
  SendMessage(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessage(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
  ShowWindow(window_, SW_SHOWNOACTIVATE);
}

TApplication::~TApplication() {
  if (window_ != nullptr) DestroyWindow(window_);
  UnregisterClass(kClassName, instance_);
  if (icon_ != nullptr) DestroyIcon(icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE: {
      // Chosen on the taskbar or in the task switcher: the window in front of the program's
      // others (the main window, or the box it shows) takes the activation.
      HWND front = Front(window);
      if (LOWORD(wparam) != WA_INACTIVE && front != window) {
        SetActiveWindow(front);
        return 0;
      }
      break;
    }
    case WM_SYSCOMMAND:
      // Close on the taskbar entry, which the window takes even while the main window
      // holds it disabled (a disabled window ignores its window menu's commands).
      if ((wparam & 0xFFF0) != SC_CLOSE) break;
      [[fallthrough]];
    case WM_CLOSE: {
      // Closes what is in front, as its own close box would.
      HWND front = Front(window);
      if (front != window) PostMessage(front, WM_CLOSE, 0, 0);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

}  // namespace brenfold
