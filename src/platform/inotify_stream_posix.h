// The tree watched through inotify: a watch on each folder, placed as folders appear.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/change_stream.h"

namespace brenfold::platform {

// Nothing where inotify cannot start (`reason` tells why). A stream whose watches could not
// all be placed is not Complete(), and tells which.
std::unique_ptr<ChangeStream> StartInotifyStream(const WatchRequest& request, std::string* reason);

}  // namespace brenfold::platform
