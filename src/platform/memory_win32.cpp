// The heap on Windows: its large blocks are the system's own allocations already.
#include "platform/memory.h"

namespace brenfold::platform {

void ReturnLargeBlocksAtOnce() {}

void GiveBackFreedMemory() {}

}  // namespace brenfold::platform
