// The tree watched through fanotify: the whole file system (FAN_MARK_FILESYSTEM, one mark
// for each file system the tree spans), its events told by the folder's file handle and
// the entry's name (FAN_REPORT_DFID_NAME, Linux 5.9), those of folders outside the tree
// passed over by one lookup of the handle. Needs CAP_SYS_ADMIN.
#pragma once

#include <memory>
#include <string>

#include "platform/change_stream.h"

namespace brenfold::platform {

// Nothing where fanotify cannot watch the tree (`reason` tells why).
std::unique_ptr<ChangeStream> StartFanotifyStream(const WatchRequest& request, std::string* reason);

}  // namespace brenfold::platform
