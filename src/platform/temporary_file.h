// A file of scratch data that a run spills to and reads back, in the system's folder for
// temporary files, removed when it is closed (and, where the system can, when the process
// ends however it ends).
#pragma once

#include <cstdio>

namespace brenfold::platform {

// Opened for reading and writing bytes; nothing where no such file can be made.
std::FILE* OpenTemporaryFile();

}  // namespace brenfold::platform
