// Drives brenfold.exe and brenfold-legacy.exe from outside, through window messages, as
// a user's clicks and keys reach them: finds their dialogs, sets texts, clicks buttons,
// reads and closes their message boxes. Every program runs on a desktop of the test's own,
// which Wine shows as a virtual desktop with title bars (for the screenshots).
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace brenfold::testing {

// Makes a desktop of the test process's own the calling thread's, before it has any
// window; ForgetTestDesktop removes its size from the registry again.
void UseTestDesktop();
void ForgetTestDesktop();
// Makes that desktop another thread's too (one that shows windows of the test's own),
// before it has any window.
void JoinTestDesktop();

class Program {
 public:
  // Starts the program in `folder`, its current directory.
  Program(const std::wstring& executable, const std::wstring& folder);
  ~Program();  // ends it if it still runs
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The main window once it is visible.
  HWND MainWindow();
  // A visible top-level dialog of the program other than `except`, once it is up; nullptr
  // when none comes within the time.
  HWND WaitForDialog(const std::vector<HWND>& except,
                     std::chrono::milliseconds within = std::chrono::seconds(15));
  // The program's thread's keyboard focus.
  HWND Focus();
  // Whether the window of the program and every control in it have painted all there was
  // to paint within the time, and the program then waits for input.
  bool WaitUntilPainted(HWND window, std::chrono::milliseconds within = std::chrono::seconds(10));
  // Whether the program ended within the time, and its exit status.
  bool WaitForExit(std::chrono::milliseconds within);
  DWORD ExitCode();

 private:
  PROCESS_INFORMATION process_{};
  HWND main_window_ = nullptr;
};

// A window's text, asked of it (WM_GETTEXT), so that controls of another process answer.
std::wstring Text(HWND window);
void SetText(HWND window, const std::wstring& text);
// Clicks as the mouse would, returning at once: what the click opens runs modally.
void Click(HWND button);
// Sends a key to a control through the program's message loop, as the keyboard does.
void PressKey(HWND control, UINT key);
// Whether the window closed (or hid) within the time.
bool WaitUntilGone(HWND window, std::chrono::milliseconds within = std::chrono::seconds(10));
// Types a key on the keyboard: it reaches the focused control of the active window.
void TypeKey(HWND active, UINT key);
// Lets the program handle what it has been sent. Posted messages (clicks, keys) may still
// wait: a test that needs their effect waits for it with WaitFor.
void Settle(HWND window);
// Whether the condition came true within the time.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds within = std::chrono::seconds(10));

// A message box as it shows.
struct Box {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
  std::vector<std::wstring> buttons;  // in order
  std::wstring default_button;
  bool has_icon = false;
};
Box ReadBox(HWND box);
// Clicks the box's button of that text.
void Answer(const Box& box, const std::wstring& button);

// The window's place: its frame on the screen and its client area's size.
RECT Frame(HWND window);
SIZE ClientSize(HWND window);
// A control's place in its dialog's client area.
RECT PlaceInParent(HWND control);

// Saves that part of the screen, frames and title bars as they show, as a PNG file.
bool SaveScreenshot(const std::wstring& path, RECT area);

}  // namespace brenfold::testing
