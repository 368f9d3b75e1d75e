// The page's new file on Windows: written under a temporary name beside the old page,
// which the system removes however the process ends, until it takes the page's name.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace brenfold::platform {

// A file to take `target`'s place, in the names' encoding. Nothing, and `error` says why,
// where it cannot be made: the folder is missing, or `target` is a folder or a read-only,
// hidden or system file.
std::unique_ptr<ReplacementFile> StartWin32Replacement(const std::string& target,
                                                       NameEncoding names, IoError* error);

}  // namespace brenfold::platform
