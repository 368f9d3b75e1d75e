// How many processors this process may run on, and how much of them it has used.
#pragma once

#include <chrono>

namespace brenfold::platform {

// The processors the process may be scheduled on (its affinity, as taskset or a container
// sets it), at least 1.
unsigned UsableProcessors();

// The processor time the process has used so far, on all its threads, in the system and
// its own; zero where the system does not tell.
std::chrono::nanoseconds ProcessorTimeUsed();

}  // namespace brenfold::platform
