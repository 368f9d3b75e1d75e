// How many threads a run has when none are named.
#pragma once

namespace brenfold {

// One a processor the process may use, at most 16, and at least 8 even on few, since a
// cold disk answers many requests at once about as fast as one.
unsigned AutomaticThreadCount();
// The threads a run may grow to while the disk keeps it waiting.
unsigned AutomaticThreadsWhileDiskWaits();

}  // namespace brenfold
