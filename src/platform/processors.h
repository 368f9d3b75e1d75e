// How many processors this process may run on.
#pragma once

namespace brenfold::platform {

// The processors the process may be scheduled on (its affinity, as taskset or a container
// sets it), at least 1.
unsigned UsableProcessors();

}  // namespace brenfold::platform
