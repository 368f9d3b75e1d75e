// Paths as the Win32 API takes them: brenfold's UTF-8 paths wide, in the extended-length
// form where they are long; brenfold-legacy's code page bytes as they are, to the ANSI API.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/file_system.h"

namespace brenfold::platform {

// brenfold-legacy's paths hold at most MAX_PATH - 1 characters, the limit of the ANSI API,
// which Windows enforces; it is checked here, so that Wine fails them alike.
constexpr std::size_t kMaxPath = MAX_PATH - 1;
// brenfold's wide paths longer than that reach the system in the extended-length form,
// which holds up to 32,767 characters.
constexpr std::size_t kMaxExtendedPath = 32767;

// A wide path as the file system is handed it. One that passes MAX_PATH - 1 characters,
// once made whole against the current directory and drive, takes the extended-length form:
// "\\?\C:\..." or "\\?\UNC\server\share\...", of the full path, since that form takes "/",
// "." and ".." literally. Any other is handed on as it is.
std::wstring ExtendedLengthPath(const std::wstring& path);

// A path as the chosen API takes it.
class SystemPath {
 public:
  SystemPath(const std::string& path, NameEncoding names);
  bool narrow() const { return narrow_; }
  bool fits() const {
    return narrow_ ? bytes_.size() <= kMaxPath : wide_.size() <= kMaxExtendedPath;
  }
  const char* a() const { return bytes_.c_str(); }
  const wchar_t* w() const { return wide_.c_str(); }

 private:
  bool narrow_;
  std::string bytes_;
  std::wstring wide_;
};

// The page's path as a rename through the file's handle takes it: wide and whole, so that
// the current directory at the commit does not count.
std::wstring RenameTargetOf(const std::string& target, NameEncoding names);

// Where the folder part of a path ends: after its last '\', '/' or drive colon.
std::size_t FolderEnd(const std::string& path, NameEncoding names);

}  // namespace brenfold::platform
