#include <windows.h>

#include <cstdio>

#include "platform/temporary_file.h"

namespace brenfold::platform {

// The C runtime's tmpfile makes its files in the drive's root, which a user may not write
// to, under names that processes running at once share; GetTempFileName gives a name of
// its own in the user's folder for temporary files, and "TD" opens it to be removed when
// closed.
std::FILE* OpenTemporaryFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return nullptr;
  wchar_t path[MAX_PATH + 1];
  if (GetTempFileNameW(folder, L"bft", 0, path) == 0) return nullptr;
  std::FILE* file = _wfopen(path, L"w+bTD");
  if (file == nullptr) DeleteFileW(path);
  return file;
}

}  // namespace brenfold::platform
