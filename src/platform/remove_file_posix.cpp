#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor_posix.h"
#include "platform/remove_file.h"

namespace brenfold::platform {

bool RemoveFile(const std::string& path, NameEncoding /*names*/, IoError* error) {
  if (::unlink(path.c_str()) == 0) return true;
  return Fail(errno, error);
}

}  // namespace brenfold::platform
