// Whether the sizes a file system tells are where reading its files ends, so that a reader
// that has come to a file's size need not ask for more only to hear of its end.
#pragma once

#include <sys/vfs.h>

namespace brenfold::platform {

// True of the local disk and memory file systems; false of any other (FUSE, network and
// proc-like ones tell sizes that may be stale, or 0 for files that read text), and when
// the system cannot say.
inline bool SizesAreExact(int fd) {
  struct statfs info;
  if (::fstatfs(fd, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0xF2F52010:  // F2FS
    case 0x01021994:  // tmpfs
      return true;
    default: return false;
  }
}

}  // namespace brenfold::platform
