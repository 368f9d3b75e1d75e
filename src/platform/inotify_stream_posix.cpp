#include "platform/inotify_stream_posix.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "platform/file_descriptor_posix.h"
#include "platform/tree_watches_posix.h"

namespace brenfold::platform {

namespace {

// What changes an entry's listing, size or times; IN_MODIFY as well as IN_CLOSE_WRITE, for
// a file kept open while written.
constexpr std::uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                   IN_ONLYDIR | IN_EXCL_UNLINK;

using Watches = TreeWatches<int>;

class InotifyStream final : public ChangeStream {
 public:
  InotifyStream(int fd, const WatchRequest& request)
      : fd_(fd),
        watches_(
            request,
            [this](int folder_fd, std::string* reason) -> std::optional<int> {
              const std::string through = "/proc/self/fd/" + std::to_string(folder_fd);
              const int wd = ::inotify_add_watch(fd_.get(), through.c_str(), kWatched);
              if (wd >= 0) return wd;
              *reason = std::strerror(errno);
              return std::nullopt;
            },
            [this](int wd) { ::inotify_rm_watch(fd_.get(), wd); }) {}

  Watches& watches() { return watches_; }

  bool Wait(int timeout_ms, std::vector<TreeChange>* changes) override {
    return WaitAndRead(fd_.get(), timeout_ms, buffer_, sizeof buffer_, [&](std::size_t got) {
      for (std::size_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer_ + at);
        Take(*event, changes);
        at += sizeof(inotify_event) + event->len;
      }
      return true;
    });
  }

  bool Complete() const override { return watches_.Complete(); }

  std::string Description() const override {
    return "inotify, " + std::to_string(watches_.size()) + " folders";
  }

 private:
  void Take(const inotify_event& event, std::vector<TreeChange>* changes) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      watches_.Overflowed(
          "inotify's queue of changes overflowed, events were lost: the whole tree is looked "
          "at again",
          changes);
      return;
    }
    const auto* folder = watches_.Find(event.wd);
    if (folder == nullptr) return;  // a watch removed, its last events still queued
    const std::string path = folder->path;
    if ((event.mask & IN_IGNORED) != 0) {
      watches_.Forget(event.wd);
      return;
    }
    if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0) {
      // Its parent tells of it by name; the top has none to.
      if (path.empty()) changes->push_back({TreeChange::Kind::kRescan, {}, {}, {}});
      return;
    }
    if (event.len == 0) return;
    using Event = Watches::Event;
    const Event kind = (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0     ? Event::kArrived
                       : (event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0 ? Event::kLeft
                                                                         : Event::kChanged;
    watches_.EntryChanged(path, event.name, kind, (event.mask & IN_ISDIR) != 0, changes);
  }

  FileDescriptor fd_;
  Watches watches_;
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
  stream->watches().WatchFrom("", true, nullptr);
  if (!stream->watches().first_failure().empty()) *reason = stream->watches().first_failure();
  return stream;
}

}  // namespace brenfold::platform
