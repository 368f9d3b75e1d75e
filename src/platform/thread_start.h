// The threads the program starts for itself. A process may have no more to give (a user
// whose process limit is nearly used, memory short): a thread that cannot start is no
// failure, and its starter goes on with the threads it has, down to its own alone.
#pragma once

#include <functional>
#include <optional>
#include <thread>

namespace brenfold::platform {

// A thread that runs `body`, or an empty one (not joinable) where none could start.
std::thread TryStartThread(std::function<void()> body);

// For tests: from now on no more than `most` of these threads run at once, as under a
// process limit nearly used; none: as many as the system gives.
void LimitThreadsAtOnce(std::optional<unsigned> most);

}  // namespace brenfold::platform
