#include <sys/stat.h>

#include <cerrno>

#include "platform/file_descriptor_posix.h"
#include "platform/make_folder.h"

namespace brenfold::platform {

bool MakeFolder(const std::string& path, NameEncoding /*names*/, IoError* error) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  const int code = errno;
  struct stat status {};
  if (code == EEXIST && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return true;
  return Fail(code, error);
}

}  // namespace brenfold::platform
