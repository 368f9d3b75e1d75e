// The "drives" of the folder chooser: on Linux, the root folders of the mounted file
// systems, read from the mount table; on Windows, the drive letters' roots.
#pragma once

#include <string>
#include <vector>

namespace brenfold::platform {

// The roots the chooser offers, the system's first: "/" then the mount points; "C:\\",
// "D:\\", ... on Windows.
std::vector<std::string> ChooserRoots();

// The mount points the chooser offers, from a mount table in fstab format; "/" always
// comes first, even when the table cannot be read. Only folders count: containers bind
// single files such as /etc/hosts.
std::vector<std::string> ReadMountRoots(const char* mount_table = "/proc/self/mounts");

// "/" first, then the others in byte order, each once; the kernel's interface trees
// (/proc, /sys, /dev and what is mounted below them) hold no documents and are left out.
std::vector<std::string> DriveRoots(std::vector<std::string> mount_points);

}  // namespace brenfold::platform
