#include "platform/temporary_file.h"

namespace brenfold::platform {

// tmpfile's file is unlinked at once: it has no name another program could open, and it
// goes however the process ends.
std::FILE* OpenTemporaryFile() {
  return std::tmpfile();
}

}  // namespace brenfold::platform
