#include <windows.h>

#include "platform/file_handle_win32.h"
#include "platform/remove_file.h"
#include "platform/system_path_win32.h"

namespace brenfold::platform {

bool RemoveFile(const std::string& path, NameEncoding names, IoError* error) {
  const SystemPath system_path(path, names);
  if (!system_path.fits()) return Fail(ERROR_FILENAME_EXCED_RANGE, error);
  const bool removed = system_path.narrow() ? ::DeleteFileA(system_path.a()) != 0
                                            : ::DeleteFileW(system_path.w()) != 0;
  return removed || Fail(::GetLastError(), error);
}

}  // namespace brenfold::platform
