/*
 * Walks a folder tree with a stack of relative paths instead of recursion. Each folder taken from
 * it is opened, checked by device and inode against those seen, and shown to the visitor, whose
 * answer decides whether its subfolders are stacked. Counting is the same walk with a visitor that
 * accepts every folder.
 */
#include "platform/watched_folders_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brenfold::platform {

namespace {

bool IsFolderEntry(int folder_fd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  // Some file systems leave the type unknown, and a link may lead to a folder; both need a stat,
  // which follows links. A dangling link fails it and counts as no folder.
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info;
  return ::fstatat(folder_fd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string JoinedPath(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + '/' + name;
}

void WalkFolders(const std::string& top, const std::string& start,
                 const std::vector<std::string>& skipped, FolderIdSet& seen,
                 const std::function<bool(const std::string& folder, int fd)>& visit,
                 std::vector<WalkFailure>* failures) {
  // One folder open at a time, however deep the tree: each is opened by its whole path.
  std::vector<std::string> pending{start};
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    if (std::find(skipped.begin(), skipped.end(), folder) != skipped.end()) continue;
    const std::string path = folder.empty() ? top : top + '/' + folder;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      // Gone since it was told of: nothing to watch.
      if (errno != ENOENT && errno != ENOTDIR && failures != nullptr) {
        failures->push_back({folder, std::strerror(errno)});
      }
      continue;
    }
    struct stat info;
    // The identity goes into seen before the visit, so a folder the visitor refuses is not offered
    // again by another path.
    if (::fstat(fd, &info) != 0 ||
        !seen.insert({static_cast<std::uint64_t>(info.st_dev), info.st_ino}).second ||
        !visit(folder, fd)) {
      ::close(fd);
      continue;
    }
    // From here the listing owns fd and closedir closes it; only when this call fails is fd closed
    // by hand.
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
      ::close(fd);
      continue;
    }
    while (const dirent* entry = ::readdir(listing)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      if (IsFolderEntry(::dirfd(listing), *entry)) {
        pending.push_back(JoinedPath(folder, entry->d_name));
      }
    }
    ::closedir(listing);
  }
}

std::size_t CountFolders(const std::string& top, const std::vector<std::string>& skipped) {
  std::size_t count = 0;
  FolderIdSet seen;
  WalkFolders(
      top, "", skipped, seen,
      [&count](const std::string&, int) {
        ++count;
        return true;
      },
      nullptr);
  return count;
}

}  // namespace brenfold::platform
