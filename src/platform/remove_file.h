// Removing a file of the program's own that a run leaves behind (the numbered files of an
// earlier, longer bulk list).
#pragma once

#include <string>

#include "platform/file_system.h"

namespace brenfold::platform {

// Removes the file at `path`, held as `names` holds paths. False when it could not be
// removed; `error` tells why (IoError::Kind::kAbsent where there is none).
bool RemoveFile(const std::string& path, NameEncoding names, IoError* error = nullptr);

}  // namespace brenfold::platform
