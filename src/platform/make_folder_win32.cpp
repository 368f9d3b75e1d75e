#include <windows.h>

#include "platform/file_handle_win32.h"
#include "platform/make_folder.h"
#include "platform/system_path_win32.h"

namespace brenfold::platform {

bool MakeFolder(const std::string& path, NameEncoding names, IoError* error) {
  const SystemPath system_path(path, names);
  if (!system_path.fits()) return Fail(ERROR_FILENAME_EXCED_RANGE, error);
  const bool made = system_path.narrow() ? ::CreateDirectoryA(system_path.a(), nullptr) != 0
                                         : ::CreateDirectoryW(system_path.w(), nullptr) != 0;
  if (made) return true;
  const DWORD code = ::GetLastError();
  const DWORD attributes = system_path.narrow() ? ::GetFileAttributesA(system_path.a())
                                                : ::GetFileAttributesW(system_path.w());
  if (code == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return true;
  }
  return Fail(code, error);
}

}  // namespace brenfold::platform
