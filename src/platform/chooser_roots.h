// What the folder chooser asks of the system: its "drives" (on Linux, the root folders of
// the mounted file systems, read from the mount table; on Windows, the drive letters'
// roots), and the folders it lists, opens and creates.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace brenfold::platform {

// The roots the chooser offers, the system's first: "/" then the mount points; "C:\\",
// "D:\\", ... on Windows, the drive letters whose roots the system finds.
std::vector<std::string> ChooserRoots();

// The mount points the chooser offers, from a mount table in fstab format; "/" always
// comes first, even when the table cannot be read. Only folders count: containers bind
// single files such as /etc/hosts.
std::vector<std::string> ReadMountRoots(const char* mount_table = "/proc/self/mounts");

// "/" first, then the others in byte order, each once; the kernel's interface trees
// (/proc, /sys, /dev and what is mounted below them) hold no documents and are left out.
std::vector<std::string> DriveRoots(std::vector<std::string> mount_points);

// The chooser's folder work. It opens a folder by making it the process's current
// directory, as the system reports it; a relative path is taken against that directory.
// Paths are names as the core holds them (NameEncoding).
class ChooserFolders {
 public:
  virtual ~ChooserFolders() = default;
  // The process's current directory as the system spells it: absolute, links resolved, no
  // separator at its end but a root's; empty when it cannot be had.
  virtual std::string CurrentDirectory() = 0;
  // Makes `folder` the current directory; false when it cannot be opened.
  virtual bool ChangeDirectory(const std::string& folder) = 0;
  // Whether `path` names an existing folder, links followed.
  virtual bool IsFolder(const std::string& path) = 0;
  // The folder's entries in the order the system lists them (a link to a folder counts as
  // a folder); nothing when it cannot be listed.
  virtual std::optional<std::vector<DirEntry>> List(const std::string& folder) = 0;
  // Makes the folder and every missing folder above it, taking "." and ".." as the system
  // does: on Windows by their spelling, before anything is made; on Linux in the folders
  // as they are made ("a/../b" makes a and b). false, with the system's wording, when it
  // fails.
  virtual bool CreateFolders(const std::string& path, IoError* error) = 0;
};

std::unique_ptr<ChooserFolders> MakeNativeChooserFolders(NameEncoding names = NameEncoding::kUtf8);

}  // namespace brenfold::platform
