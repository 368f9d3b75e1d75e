// What the Win32 file system's parts share: an owned handle, the opening of a path in
// either name encoding, and the system's error codes told as IoError.
#pragma once

#include <windows.h>

#include <utility>

#include "platform/file_system.h"
#include "platform/system_path_win32.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The result of CloseHandle counts: it may report a write that never reached the disk.
  bool Close() {
    if (!valid()) return true;
    return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
  }

 private:
  HANDLE handle_;
};

inline HANDLE Open(const SystemPath& path, DWORD access, DWORD share, DWORD disposition,
                   DWORD flags) {
  if (path.narrow()) {
    return ::CreateFileA(path.a(), access, share, nullptr, disposition, flags, nullptr);
  }
  return ::CreateFileW(path.w(), access, share, nullptr, disposition, flags, nullptr);
}

inline IoError::Kind KindOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:  // a file taken for a folder ("a.txt\\")
    case ERROR_DIRECTORY: return IoError::Kind::kAbsent;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_WORKING_SET_QUOTA:
    case ERROR_COMMITMENT_LIMIT: return IoError::Kind::kTransient;
    default: return IoError::Kind::kOther;
  }
}

// Gives the system's wording of `code` to a caller that wants it; false, to be returned.
inline bool Fail(DWORD code, IoError* error) {
  if (error != nullptr) {
    error->kind = KindOf(code);
    error->reason = SystemErrorText(code);
  }
  return false;
}

inline bool Attributes(const SystemPath& path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  if (!path.fits()) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return path.narrow() ? ::GetFileAttributesExA(path.a(), GetFileExInfoStandard, data) != 0
                       : ::GetFileAttributesExW(path.w(), GetFileExInfoStandard, data) != 0;
}

}  // namespace brenfold::platform
