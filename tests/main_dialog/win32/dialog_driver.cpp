/*
 * Starts a program on a private desktop and works its windows from the test process, polling
 * against deadlines for what the program does in its own time. The desktop's name is kept in one
 * global, so UseTestDesktop must run before a Program starts or another thread joins. Texts and
 * icons are asked for with a five-second limit, so that a hung program cannot hang the test;
 * clicks are posted, since what they open may run modally. Screenshots are copied off the screen
 * and written by a small PNG encoder.
 */
#include "dialog_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "visible_dialog.h"

namespace brenfold::testing {

namespace {

// Wine shows a desktop other than the default one as a virtual desktop, of the size that
// the registry gives its name. Each test process has its own: tests run side by side, each
// on its own X server, and a desktop lives on the X server of the process that made it.
std::wstring g_desktop;
constexpr wchar_t kDesktopSizes[] = L"Software\\Wine\\Explorer\\Desktops";
constexpr wchar_t kDesktopSize[] = L"1024x768";

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Highest byte first, as PNG and zlib want it: 454 (0x1C6) goes out as 00 00 01 C6.
void Put32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// The CRC-32 that PNG uses, bit by bit. `0 - (crc & 1)` is all ones when the low bit is set and
// zero otherwise, so the polynomial is applied without a branch.
std::uint32_t Crc32(const std::string& bytes, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written: a chunk's CRC covers its type and data but not its length.
  const std::size_t start = png.size();
  png += type;
  png += data;
  Put32(png, Crc32(png, start));
}

// An RGB PNG with the image data in stored (uncompressed) deflate blocks.
std::string Png(int width, int height, const std::string& rgb_rows) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    // Each PNG row begins with its filter type, 0 for none; a 2 by 2 picture thus takes 2 * (1 +
    // 6) = 14 bytes.
    raw.push_back('\0');
    raw.append(rgb_rows, static_cast<std::size_t>(y) * width * 3,
               static_cast<std::size_t>(width) * 3);
  }
  std::string zlib = "\x78\x01";
  // Adler-32 over the unpacked rows, the checksum that closes a zlib stream; reducing at each byte
  // keeps both sums far from overflow.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const char c : raw) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block has a 16-bit length, so 100000 bytes go out as blocks of 65535 and 34465, and
  // only the last has the final flag. The length is written low byte first, then its complement:
  // 34465 (0x86A1) gives A1 86 5E 79. Empty data still needs one final block, hence `pos == 0`.
  for (std::size_t pos = 0; pos < raw.size() || pos == 0; pos += 65535) {
    const std::size_t length = std::min<std::size_t>(65535, raw.size() - pos);
    zlib.push_back(pos + length >= raw.size() ? 1 : 0);
    zlib.push_back(static_cast<char>(length & 0xFF));
    zlib.push_back(static_cast<char>(length >> 8));
    zlib.push_back(static_cast<char>(~length & 0xFF));
    zlib.push_back(static_cast<char>((~length >> 8) & 0xFF));
    zlib.append(raw, pos, length);
    if (raw.empty()) break;
  }
  Put32(zlib, (b << 16) | a);
  std::string header;
  Put32(header, static_cast<std::uint32_t>(width));
  Put32(header, static_cast<std::uint32_t>(height));
  // The explicit length keeps the zero bytes, at which a plain C string would end. The first two
  // say 8 bits a sample and RGB colour.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1A\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace

void UseTestDesktop() {
  g_desktop = L"brenfold-tests-" + std::to_wstring(GetCurrentProcessId());
  // The size is stored before the desktop is made, so that it is there when Wine looks for it. The
  // byte count includes the terminating null, as REG_SZ data should.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopSizes, g_desktop.c_str(), REG_SZ,
                            kDesktopSize, sizeof kDesktopSize),
            ERROR_SUCCESS);
  HDESK desktop = CreateDesktopW(g_desktop.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  ASSERT_NE(desktop, nullptr);
  ASSERT_TRUE(SetThreadDesktop(desktop));
}

void JoinTestDesktop() {
  HDESK desktop = OpenDesktopW(g_desktop.c_str(), 0, FALSE, GENERIC_ALL);
  ASSERT_NE(desktop, nullptr);
  ASSERT_TRUE(SetThreadDesktop(desktop));
}

void ForgetTestDesktop() {
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopSizes, g_desktop.c_str());
}

Program::Program(const std::wstring& executable, const std::wstring& folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring desktop = g_desktop;
  startup.lpDesktop = desktop.data();
  // The quotes keep a path with spaces one argument. CreateProcessW may write into the command
  // line, so it gets a buffer of its own.
  std::wstring command = L"\"" + executable + L"\"";
  if (!CreateProcessW(executable.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process_)) {
    // Not a fatal assertion: those return from the function, which a constructor does not allow.
    // The destructor skips a process that has no handle.
    ADD_FAILURE() << "cannot start the program: error " << GetLastError();
  }
}

Program::~Program() {
  if (process_.hProcess == nullptr) return;
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 1);
    // Termination is only requested by the call above; the wait gives the process time to end and
    // let go of its current directory before a test removes that folder.
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

// The first dialog found is taken for the main window and remembered, so call this before opening
// another. After a failed search the next call searches again.
HWND Program::MainWindow() {
  if (main_window_ == nullptr) main_window_ = WaitForDialog({});
  return main_window_;
}

HWND Program::WaitForDialog(const std::vector<HWND>& except, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  // Looks at least once, even with no time given. Answering that no dialog came takes the whole of
  // `within`.
  do {
    if (HWND found = VisibleDialogOf(process_.dwProcessId, except); found != nullptr) {
      Settle(found);
      return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return nullptr;
}

// GetFocus would tell only the calling thread's focus. The thread asked is the program's first
// one.
HWND Program::Focus() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(process_.dwThreadId, &info);
  return info.hwndFocus;
}

namespace {

// Ends the walk at the first window with something to paint. The flag is only ever cleared here,
// so the caller sets it to true beforehand.
BOOL CALLBACK StopAtUnpainted(HWND child, LPARAM painted) {
  if (!GetUpdateRect(child, nullptr, FALSE)) return TRUE;
  *reinterpret_cast<bool*>(painted) = false;
  return FALSE;
}

// Whether the window and every window in it have nothing left to paint.
bool Painted(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  bool painted = true;
  EnumChildWindows(window, StopAtUnpainted, reinterpret_cast<LPARAM>(&painted));
  return painted;
}

}  // namespace

bool Program::WaitUntilPainted(HWND window, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  Settle(window);
  if (!WaitFor([window] { return Painted(window); }, within)) return false;
  // The idle wait gets what is left: if the steps above took 3 of 10 seconds, 7 remain. A negative
  // rest is raised to 0, as the cast to DWORD would make it a very long wait.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return WaitForInputIdle(process_.hProcess,
                          static_cast<DWORD>(std::max<long long>(left.count(), 0))) == 0;
}

bool Program::WaitForExit(std::chrono::milliseconds within) {
  return WaitForSingleObject(process_.hProcess, static_cast<DWORD>(within.count())) ==
         WAIT_OBJECT_0;
}

// Gives STILL_ACTIVE while the program runs, so wait for its exit first.
DWORD Program::ExitCode() {
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

std::wstring Text(HWND window) {
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
  // One more than the length, for the terminating null: "Make Index" needs 11 characters, and the
  // resize below cuts the text back to the 10 copied.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

void SetText(HWND window, const std::wstring& text) {
  SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
}

void Click(HWND button) {
  PostMessageW(button, BM_CLICK, 0, 0);
}

// Posted rather than sent, since a sent message would bypass the program's message loop and its
// dialog key handling. The key-up flags in bits 30 and 31 say the key was down and is being
// released.
void PressKey(HWND control, UINT key) {
  PostMessageW(control, WM_KEYDOWN, key, 1);
  PostMessageW(control, WM_KEYUP, key, 0xC0000001);
  Settle(control);
}

// The system chooses the window that gets the key; `active` serves only for settling, so it should
// be the active window already.
void TypeKey(HWND active, UINT key) {
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = static_cast<WORD>(key);
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
  Settle(active);
}

bool WaitUntilGone(HWND window, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The condition is tested before the clock, so one that already holds succeeds even with no time
// given.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void Settle(HWND window) {
  // A sent message is handled after everything posted before it.
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
}

Box ReadBox(HWND window) {
  Box box;
  box.window = window;
  box.caption = Text(window);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring kind = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (kind == L"Button") {
      box.buttons.push_back(Text(child));
      // The low four style bits hold the button's kind; the others are flags that must not disturb
      // the comparison.
      if ((style & 0x0F) == BS_DEFPUSHBUTTON) box.default_button = box.buttons.back();
    } else if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
      DWORD_PTR icon = 0;
      SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 5000, &icon);
      box.has_icon = box.has_icon || icon != 0;
    } else if (kind == L"Static" && box.text.empty()) {
      box.text = Text(child);
    }
  }
  return box;
}

// The click is posted, so the box may still be open on return; WaitUntilGone tells when it has
// closed.
void Answer(const Box& box, const std::wstring& button) {
  for (HWND child = GetWindow(box.window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == L"Button" && Text(child) == button) {
      Click(child);
      return;
    }
  }
  ADD_FAILURE() << "the box has no button of that text";
}

RECT Frame(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return frame;
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // A client area starts at 0, 0, so its right and bottom are its width and height.
  return {client.right, client.bottom};
}

RECT PlaceInParent(HWND control) {
  RECT place = Frame(control);
  // Maps the rectangle's two corners from screen coordinates: with the parent's client area at
  // 200, 150, a control at 216, 166 comes out at 16, 16.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

bool SaveScreenshot(const std::wstring& path, RECT area) {
  HDC screen = GetDC(nullptr);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  // Copies what the screen shows, including anything that covers the area; WaitUntilPainted should
  // come first.
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  BITMAPINFO info{};
  // The negative height asks for the top row first, as PNG stores it. At 32 bits a pixel the rows
  // need no padding.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::string bgrx(static_cast<std::size_t>(width) * height * 4, '\0');
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), bgrx.data(), &info, DIB_RGB_COLORS);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  std::string rgb;
  rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  // Turns blue, green, red, unused into red, green, blue: 10 20 30 00 becomes 30 20 10.
  for (std::size_t pixel = 0; pixel < bgrx.size(); pixel += 4) {
    rgb.push_back(bgrx[pixel + 2]);
    rgb.push_back(bgrx[pixel + 1]);
    rgb.push_back(bgrx[pixel]);
  }
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  const std::string png = Png(width, height, rgb);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace brenfold::testing
