/*
 * Lists the mount points worth offering as drives and does the chooser's folder work with plain
 * system calls. For the drives, the mount table is read, entries that are not folders are dropped,
 * and DriveRoots filters and orders the rest. The folder work shares one state, the current
 * directory of the whole process: after ChangeDirectory, relative paths given to the other methods
 * mean something else.
 */
#include <mntent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/chooser_roots.h"

namespace brenfold::platform {

namespace {

// The character after the tree's name must be a slash or the end: "/sys/fs" is inside "/sys",
// "/system" is not.
bool IsKernelInterface(std::string_view path) {
  for (const std::string_view tree : std::array<std::string_view, 3>{"/proc", "/sys", "/dev"}) {
    if (path.starts_with(tree) && (path.size() == tree.size() || path[tree.size()] == '/')) {
      return true;
    }
  }
  return false;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the folder, and first its parent when that is missing too; "a/../b" makes a,
// since the system takes ".." in what is there. A folder that is there already (made by
// someone else meanwhile, or on a read-only file system) counts.
bool MakeFolderWithParents(const std::string& path, int& code) {
  // The deepest folder is tried first, and parents only after ENOENT. For "./a/b" with no "a", the
  // first mkdir fails, the call for "./a" makes it, and the second mkdir makes "b".
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  code = errno;
  if (code == EEXIST || code == EROFS) return IsFolder(path);
  if (code != ENOENT) return false;
  const std::size_t slash = path.rfind('/');
  // No parent is left to make: the path has no slash, or its only one is the root's.
  if (slash == std::string::npos || slash < 1) return false;
  if (!MakeFolderWithParents(path.substr(0, slash), code)) return false;
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  code = errno;
  // EEXIST here also covers a path ending in "..", such as "./a/..", which exists as soon as "a"
  // is made.
  return code == EEXIST && IsFolder(path);
}

class NativeChooserFolders final : public ChooserFolders {
 public:
  std::string CurrentDirectory() override {
    std::string folder(4096, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
      // Only ERANGE means that the buffer is too small; another error, such as a current directory
      // that has been deleted, gives the empty string.
      if (errno != ERANGE) return {};
      folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
  }

  bool ChangeDirectory(const std::string& folder) override { return ::chdir(folder.c_str()) == 0; }

  bool IsFolder(const std::string& path) override { return brenfold::platform::IsFolder(path); }

  std::optional<std::vector<DirEntry>> List(const std::string& folder) override {
    std::optional<FolderListing> listing = ListWholeFolder(*file_system_, folder);
    if (!listing) return std::nullopt;
    return std::move(listing->entries);
  }

  bool CreateFolders(const std::string& path, IoError* error) override {
    // An empty path makes no system call, so this first value is what it reports: kAbsent.
    int code = ENOENT;
    if (!path.empty()) {
      // A relative path's first folder has the current directory above it.
      std::string folder = path.starts_with('/') ? path : "./" + path;
      while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
      if (MakeFolderWithParents(folder, code)) return true;
    }
    if (error != nullptr) {
      error->kind =
          code == ENOENT || code == ENOTDIR ? IoError::Kind::kAbsent : IoError::Kind::kOther;
      error->reason = std::strerror(code);
    }
    return false;
  }

 private:
  std::unique_ptr<FileSystem> file_system_ = MakeNativeFileSystem();
};

}  // namespace

// The encoding is ignored, as Linux takes names as plain bytes.
std::unique_ptr<ChooserFolders> MakeNativeChooserFolders(NameEncoding) {
  return std::make_unique<NativeChooserFolders>();
}

std::vector<std::string> ChooserRoots() {
  return ReadMountRoots();
}

std::vector<std::string> ReadMountRoots(const char* mount_table) {
  std::vector<std::string> mount_points;
  if (FILE* table = ::setmntent(mount_table, "r")) {
    // getmntent_r keeps the entry in our buffer; getmntent would share a static one.
    struct mntent entry {};
    std::array<char, 4096> buffer{};
    while (::getmntent_r(table, &entry, buffer.data(), static_cast<int>(buffer.size()))) {
      std::string point = entry.mnt_dir;
      // IsFolder uses stat, so a mount point this process cannot reach is dropped as well.
      if (IsFolder(point)) mount_points.push_back(std::move(point));
    }
    ::endmntent(table);
  }
  return DriveRoots(std::move(mount_points));
}

std::vector<std::string> DriveRoots(std::vector<std::string> mount_points) {
  // "/" is taken out here and put back in front at the end, so it comes once whether or not the
  // table has it. "/mnt/b", "/", "/proc", "/mnt/a", "/mnt/b" become "/", "/mnt/a", "/mnt/b".
  std::erase_if(mount_points, [](const std::string& point) {
    return point.empty() || point[0] != '/' || point == "/" || IsKernelInterface(point);
  });
  std::sort(mount_points.begin(), mount_points.end());
  // unique removes only neighbours that are equal, so the sort has to come first.
  mount_points.erase(std::unique(mount_points.begin(), mount_points.end()), mount_points.end());
  mount_points.insert(mount_points.begin(), "/");
  return mount_points;
}

}  // namespace brenfold::platform
