// windows.h comes first: shellapi.h builds on it.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
// clang-format on

#include <cerrno>
#include <clocale>

#include "platform/console.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

namespace {

// The console behind a stream, or nothing when it is redirected to a file or pipe.
HANDLE ConsoleOf(std::FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode succeeds only for console handles, so files, pipes and NUL all give nullptr
  // here.
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

}  // namespace

void PrepareProcess() {
  std::setlocale(LC_ALL, "");
}

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

std::string NameOfArgument(std::string argument, NameEncoding names) {
  if (names != NameEncoding::kCodePage) return argument;
  return Utf8ToCodePage(CodePage::FromLocale(), argument);
}

// The ANSI code page holds few of the names a file system may hold: a file or pipe that
// took it would get '?' for the rest.
CodePage OutputCodePage(const CodePage& /*locale*/) {
  return CodePage("UTF-8");
}

bool IsTerminal(std::FILE* stream) {
  return ConsoleOf(stream) != nullptr;
}

bool WriteText(std::FILE* stream, const CodePage& code_page, std::string_view utf8) {
  errno = 0;
  if (HANDLE console = ConsoleOf(stream)) {
    // The console shows every character, whatever the ANSI code page holds. What went
    // through the C library before goes first.
    std::fflush(stream);
    const std::wstring wide = Utf8ToWide(utf8);
    std::wstring text;
    for (wchar_t c : wide) {
      // Each LF becomes CR LF, as this path bypasses the C library's translation: "a\nb" goes out
      // as four UTF-16 units.
      if (c == L'\n') text += L'\r';
      text += c;
    }
    DWORD written = 0;
    if (!::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written,
                         nullptr)) {
      errno = EIO;
      return false;
    }
    return true;
  }
  const std::string bytes =
      code_page.is_utf8() ? std::string(utf8) : Utf8ToCodePage(code_page, utf8);
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

bool WriteCodePageText(std::FILE* stream, const CodePage& code_page, std::string_view bytes) {
  // The bytes go by way of UTF-8 to WriteText, which turns them into UTF-16 and flushes the stream
  // before it writes.
  if (ConsoleOf(stream) != nullptr)
    return WriteText(stream, code_page, CodePageToUtf8(code_page, bytes));
  errno = 0;
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

void WriteBytesAsTheyAre(std::FILE* stream) {
  std::fflush(stream);
  ::_setmode(::_fileno(stream), _O_BINARY);
}

bool WriteBlock(std::FILE* stream, const CodePage& code_page, std::string_view bytes) {
  if (ConsoleOf(stream) != nullptr) return WriteCodePageText(stream, code_page, bytes);
  errno = 0;
  // WriteFile knows nothing of the C library's buffer, so what is held there must go out first to
  // keep the order.
  if (std::fflush(stream) != 0) return false;
  const int fd = ::_fileno(stream);
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  // The line ends the C library would have written: CR LF in text mode, its default.
  std::string translated;
  // _setmode tells the current mode only by replacing it, so the second call puts it back at once.
  // The flush above has left no buffered text for the brief change to affect. On -1 the mode is
  // unknown and the bytes go out untranslated.
  const int mode = ::_setmode(fd, _O_BINARY);
  if (mode != -1) ::_setmode(fd, mode);
  if (mode == _O_TEXT) {
    // Room for one line end in 16 bytes: 1,600 bytes reserve 1,700. Shorter lines only make the
    // string grow.
    translated.reserve(bytes.size() + bytes.size() / 16);
    for (char c : bytes) {
      if (c == '\n') translated += '\r';
      translated += c;
    }
    // From here the view points into translated, which is declared outside this block so that it
    // outlives the write loop.
    bytes = translated;
  }
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so larger blocks are split at 1 GiB: 2.5 GiB takes at least
    // three calls.
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
      const DWORD code = ::GetLastError();
      // A pipe whose reader has gone can give either of the first two codes; both become EPIPE, as
      // on POSIX. Both codes for a full disk become ENOSPC, and everything else EIO.
      errno = code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA          ? EPIPE
              : code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? ENOSPC
                                                                          : EIO;
      return false;
    }
    // Advances by what was really written, which may be less than the chunk.
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace brenfold::platform
