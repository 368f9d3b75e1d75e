// A folder of the program's own beside its page (the full-text index's shards).
#pragma once

#include <string>

#include "platform/file_system.h"

namespace brenfold::platform {

// Makes the folder at `path` (its parent must be there), held as `names` holds paths; true
// also where a folder is there already. `error` tells why not.
bool MakeFolder(const std::string& path, NameEncoding names, IoError* error = nullptr);

}  // namespace brenfold::platform
