// Paths as the Win32 API takes them.
#include "platform/system_path_win32.h"

#include <string_view>

#include "platform/win32_text.h"

namespace brenfold::platform {

namespace {

bool StartsWith(std::wstring_view path, std::wstring_view start) {
  return path.substr(0, start.size()) == start;
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// "C:\..." or "\\server\share\...": whole from its root, nothing taken from the current
// directory.
bool IsFullPath(std::wstring_view path) {
  if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2])) return true;
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// A path as the system's own rules resolve it against the current directory and drive:
// separators made backslashes, "." and ".." segments taken out.
std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;  // left for the system to refuse
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

}  // namespace

std::wstring ExtendedLengthPath(const std::wstring& path) {
  if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) return path;
  if (path.size() <= kMaxPath && IsFullPath(path)) return path;
  // The extended form takes every segment literally: it is made of the full path.
  const std::wstring full = FullPath(path);
  if (full.size() <= kMaxPath || StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) {
    return path;  // as it fits, or a device ("CON" resolves to "\\.\CON")
  }
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

SystemPath::SystemPath(const std::string& path, NameEncoding names)
    : narrow_(names == NameEncoding::kCodePage) {
  if (narrow_) {
    bytes_ = path;
  } else {
    wide_ = ExtendedLengthPath(Utf8ToWide(path));
  }
}

std::wstring RenameTargetOf(const std::string& target, NameEncoding names) {
  std::wstring wide;
  if (names == NameEncoding::kUtf8) {
    wide = ExtendedLengthPath(Utf8ToWide(target));
  } else {
    // The code page bytes, read as the ANSI functions read them.
    const int size = ::MultiByteToWideChar(CP_ACP, 0, target.data(),
                                           static_cast<int>(target.size()), nullptr, 0);
    wide.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    ::MultiByteToWideChar(CP_ACP, 0, target.data(), static_cast<int>(target.size()), wide.data(),
                          size);
  }
  return StartsWith(wide, L"\\\\?\\") ? wide : FullPath(wide);
}

std::size_t FolderEnd(const std::string& path, NameEncoding names) {
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < path.size(); ++pos) {
    const char c = path[pos];
    if (c == '\\' || c == '/' || c == ':') end = pos + 1;
    // A code page's double-byte character may end in a byte that looks like '\'.
    if (names == NameEncoding::kCodePage && ::IsDBCSLeadByte(static_cast<BYTE>(c)) &&
        pos + 1 < path.size()) {
      ++pos;
    }
  }
  return end;
}

}  // namespace brenfold::platform
