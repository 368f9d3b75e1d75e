// The stream of a tree that nothing watches: it tells nothing, and is never Complete(), so
// that the tree is looked at again each time a wait on it ends.
#pragma once

#include <memory>

#include "platform/change_stream.h"

namespace brenfold::platform {

std::unique_ptr<ChangeStream> StartClockStream();

}  // namespace brenfold::platform
