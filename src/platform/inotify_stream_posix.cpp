#include "platform/inotify_stream_posix.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "platform/file_descriptor_posix.h"
#include "platform/watched_folders_posix.h"

namespace brenfold::platform {

namespace {

// What changes an entry's listing, size or times; IN_MODIFY as well as IN_CLOSE_WRITE, for
// a file kept open while written.
constexpr std::uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                   IN_ONLYDIR | IN_EXCL_UNLINK;

class InotifyStream final : public ChangeStream {
 public:
  InotifyStream(int fd, const WatchRequest& request)
      : fd_(fd), top_(request.top), skipped_(request.skipped) {}

  // Watches every folder of the tree, or of `start`'s; what could not be watched becomes a
  // rescan with a note.
  void WatchFrom(const std::string& start, bool again, std::vector<TreeChange>* changes) {
    std::vector<WalkFailure> failures;
    FolderIdSet seen;
    std::unordered_set<int> visited;
    WalkFolders(
        top_, start, skipped_, seen,
        [&](const std::string& folder, int fd) {
          const std::string through = "/proc/self/fd/" + std::to_string(fd);
          const int wd = ::inotify_add_watch(fd_.get(), through.c_str(), kWatched);
          if (wd < 0) {
            failures.push_back({folder, std::strerror(errno)});
            return false;
          }
          struct stat info;
          ::fstat(fd, &info);
          const FolderId id{static_cast<std::uint64_t>(info.st_dev), info.st_ino};
          visited.insert(wd);
          // A folder watched already, reached again by another way (a link): it keeps its
          // path while that still leads to it; one that does not has been moved here.
          if (const auto* known = folders_.Find(wd); known != nullptr && known->path != folder) {
            struct stat there;
            const std::string known_path = known->path.empty() ? top_ : top_ + '/' + known->path;
            if (::stat(known_path.c_str(), &there) == 0 &&
                FolderId{static_cast<std::uint64_t>(there.st_dev), there.st_ino} == id) {
              return false;
            }
          }
          folders_.Add(wd, folder, id);
          return true;
        },
        &failures);
    if (again) {
      // Folders gone while the events that said so were lost.
      for (const int wd : folders_.Keys()) {
        if (visited.count(wd) == 0) {
          ::inotify_rm_watch(fd_.get(), wd);
          folders_.Remove(wd);
        }
      }
    }
    if (failures.empty()) return;
    unwatched_ += failures.size();
    std::string note = std::to_string(failures.size()) +
                       (failures.size() == 1 ? " folder" : " folders") + " could not be watched (" +
                       ShownFolder(failures[0].folder) + ": " + failures[0].reason + ")";
    if (changes != nullptr) changes->push_back({TreeChange::Kind::kRescan, start, {}, note});
    first_failure_ = first_failure_.empty() ? note : first_failure_;
  }

  bool Wait(int timeout_ms, std::vector<TreeChange>* changes) override {
    struct pollfd ready = {fd_.get(), POLLIN, 0};
    const int count = ::poll(&ready, 1, timeout_ms);
    if (count < 0) return errno == EINTR;
    if (count == 0) return true;
    for (;;) {
      const ssize_t got = ::read(fd_.get(), buffer_, sizeof buffer_);
      if (got < 0) return errno == EAGAIN || errno == EINTR;
      if (got == 0) return true;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer_ + at);
        Take(*event, changes);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  bool Complete() const override { return unwatched_ == 0; }

  std::string Description() const override {
    return "inotify, " + std::to_string(folders_.size()) + " folders";
  }

  const std::string& first_failure() const { return first_failure_; }

 private:
  static std::string ShownFolder(const std::string& folder) {
    return folder.empty() ? "." : folder;
  }

  // A file made without a name (O_TMPFILE, as the page is written) is told of as "#" and
  // its inode number; no listing holds it until it is linked, which is told by its name.
  bool IsUnnamedFile(const std::string& folder, const std::string& name, std::uint32_t mask) const {
    if (name.size() < 2 || name[0] != '#' ||
        name.find_first_not_of("0123456789", 1) != std::string::npos ||
        (mask & (IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0) {
      return false;
    }
    struct stat info;
    const std::string full = top_ + '/' + JoinedPath(folder, name);
    return ::lstat(full.c_str(), &info) != 0 && errno == ENOENT;
  }

  void Unwatch(const std::string& path) {
    for (const int wd : folders_.KeysAtOrBelow(path)) {
      ::inotify_rm_watch(fd_.get(), wd);
      folders_.Remove(wd);
    }
  }

  void Take(const inotify_event& event, std::vector<TreeChange>* changes) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      changes->push_back({TreeChange::Kind::kRescan,
                          {},
                          {},
                          "inotify's queue of changes overflowed, events were lost: the whole "
                          "tree is looked at again"});
      unwatched_ = 0;
      WatchFrom("", true, changes);
      return;
    }
    const auto* folder = folders_.Find(event.wd);
    if (folder == nullptr) return;  // a watch removed, its last events still queued
    const std::string path = folder->path;
    if ((event.mask & IN_IGNORED) != 0) {
      folders_.Remove(event.wd);
      return;
    }
    if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0) {
      // Its parent tells of it by name; the top has none to.
      if (path.empty()) changes->push_back({TreeChange::Kind::kRescan, {}, {}, {}});
      return;
    }
    const std::string name = event.len > 0 ? event.name : "";
    if (IsUnnamedFile(path, name, event.mask)) return;
    changes->push_back({TreeChange::Kind::kEntry, path, name, {}});
    if (name.empty()) return;
    const std::string entry = JoinedPath(path, name);
    if ((event.mask & IN_ISDIR) == 0 && (event.mask & (IN_CREATE | IN_MOVED_TO)) == 0) return;
    if ((event.mask & IN_MOVED_FROM) != 0) {
      // A folder that leaves: what was watched through it goes (one removed goes by its
      // own IN_IGNORED).
      Unwatch(entry);
    } else if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
      struct stat info;
      const std::string full = top_ + '/' + entry;
      if ((event.mask & IN_ISDIR) != 0 ||
          (::stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
        // Entries made in it before its watch was placed are found by the update's scan.
        WatchFrom(entry, false, changes);
      }
    }
  }

  FileDescriptor fd_;
  std::string top_;
  std::vector<std::string> skipped_;
  WatchedFolders<int> folders_;
  std::size_t unwatched_ = 0;
  std::string first_failure_;
  alignas(inotify_event) char buffer_[64 * 1024];
};

}  // namespace

std::unique_ptr<ChangeStream> StartInotifyStream(const WatchRequest& request, std::string* reason) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    *reason = std::string("inotify cannot start: ") + std::strerror(errno);
    return nullptr;
  }
  auto stream = std::make_unique<InotifyStream>(fd, request);
  stream->WatchFrom("", true, nullptr);
  if (!stream->first_failure().empty()) *reason = stream->first_failure();
  return stream;
}

}  // namespace brenfold::platform
