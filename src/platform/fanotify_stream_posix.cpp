/*
 * Turns fanotify's events for whole file systems into changes of one folder tree.
 * StartFanotifyStream opens the queue and has TreeWatches walk the tree, which calls Place for a
 * folder's key and marks its file system when first met. Wait then reads events into a buffer,
 * Take rebuilds the same key from each event and looks the folder up, and TakeOf sorts the event
 * into a change to the folder itself or to an entry in it. The two ways of making a key must agree
 * byte for byte, or events of watched folders would be passed over.
 */
#include "platform/fanotify_stream_posix.h"

#include <fcntl.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "platform/file_descriptor_posix.h"
#include "platform/tree_watches_posix.h"

namespace brenfold::platform {

namespace {

// FAN_ONDIR is needed for events whose subject is a folder; without it, making or removing a
// subfolder would go untold.
constexpr std::uint64_t kWatched = FAN_CREATE | FAN_DELETE | FAN_MOVED_FROM | FAN_MOVED_TO |
                                   FAN_MODIFY | FAN_CLOSE_WRITE | FAN_ATTRIB | FAN_DELETE_SELF |
                                   FAN_MOVE_SELF | FAN_ONDIR;

// A folder's key: its file system's id, then its handle's type and bytes, as events tell
// them.
std::string KeyOf(const void* fsid, int handle_type, const unsigned char* handle,
                  unsigned handle_bytes) {
  // Each part is added with its length, because the raw bytes may hold zeros that would end a C
  // string early.
  std::string key(static_cast<const char*>(fsid), sizeof(__kernel_fsid_t));
  key.append(reinterpret_cast<const char*>(&handle_type), sizeof handle_type);
  key.append(reinterpret_cast<const char*>(handle), handle_bytes);
  return key;
}

using Watches = TreeWatches<std::string>;

class FanotifyStream final : public ChangeStream {
 public:
  // Place uses marked_, which is built after watches_, so folders may be placed only once the
  // constructor is done. The second callback has nothing to do: marks belong to file systems, not
  // to single folders.
  FanotifyStream(int fd, const WatchRequest& request)
      : fd_(fd),
        watches_(
            request,
            [this](int folder_fd, std::string* reason) { return Place(folder_fd, reason); },
            [](const std::string&) {}) {}

  Watches& watches() { return watches_; }

  bool Wait(int timeout_ms, std::vector<TreeChange>* changes) override {
    return WaitAndRead(fd_.get(), timeout_ms, buffer_, sizeof buffer_, [&](std::size_t got) {
      // Events follow one another at any 4-byte boundary: each is copied out.
      for (std::size_t at = 0; at + sizeof(fanotify_event_metadata) <= got;) {
        fanotify_event_metadata event;
        std::memcpy(&event, buffer_ + at, sizeof event);
        // Another version may lay the fields out differently, so nothing further in the buffer can
        // be read.
        if (event.vers != FANOTIFY_METADATA_VERSION) return false;
        // A length below the header's own size, 0 above all, would stall the walk or send it
        // astray; one past `got` would read beyond what was filled.
        if (event.event_len < sizeof event || at + event.event_len > got) break;
        Take(event, reinterpret_cast<const unsigned char*>(buffer_ + at), changes);
        at += event.event_len;
      }
      return true;
    });
  }

  bool Complete() const override { return watches_.Complete(); }

  std::string Description() const override {
    return "fanotify, " + std::to_string(watches_.size()) + " folders on " +
           std::to_string(marked_.size()) +
           (marked_.size() == 1 ? " file system" : " file systems");
  }

 private:
  // Gives the folder's key, or nothing with `reason` filled. The descriptor itself is looked up
  // (AT_EMPTY_PATH), so no path is walked again.
  std::optional<std::string> Place(int folder_fd, std::string* reason) {
    struct stat info;
    struct statfs system;
    alignas(file_handle) unsigned char room[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* handle = reinterpret_cast<file_handle*>(room);
    // On the call this is the room for the handle; on return it holds the handle's true size,
    // which the key is made with.
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount_id = 0;
    if (::fstat(folder_fd, &info) != 0 || ::fstatfs(folder_fd, &system) != 0 ||
        ::name_to_handle_at(folder_fd, "", handle, &mount_id, AT_EMPTY_PATH) != 0) {
      *reason = std::strerror(errno);
      return std::nullopt;
    }
    // One mark serves all folders of a device: 300 folders on one device take a single
    // fanotify_mark call.
    if (marked_.count(info.st_dev) == 0) {
      if (::fanotify_mark(fd_.get(), FAN_MARK_ADD | FAN_MARK_FILESYSTEM, kWatched, folder_fd,
                          nullptr) != 0) {
        *reason = std::string("its file system cannot be marked: ") + std::strerror(errno);
        return std::nullopt;
      }
      // Noted only after the mark has succeeded, so that a later folder on the same device tries
      // again after a failure.
      marked_.insert(info.st_dev);
    }
    return KeyOf(&system.f_fsid, handle->handle_type, handle->f_handle, handle->handle_bytes);
  }

  void Take(const fanotify_event_metadata& event, const unsigned char* bytes,
            std::vector<TreeChange>* changes) {
    // An overflow event names no folder, so it is dealt with before any record is looked for.
    if ((event.mask & FAN_Q_OVERFLOW) != 0) {
      watches_.Overflowed(
          "fanotify's queue of changes overflowed, events were lost: the whole tree is looked "
          "at again",
          changes);
      return;
    }
    for (std::uint32_t at = event.metadata_len;
         at + sizeof(fanotify_event_info_header) <= event.event_len;) {
      fanotify_event_info_header header;
      std::memcpy(&header, bytes + at, sizeof header);
      // A record of length 0 would keep `at` where it is and the loop would never end.
      if (header.len == 0) return;
      if (header.info_type == FAN_EVENT_INFO_TYPE_DFID_NAME ||
          header.info_type == FAN_EVENT_INFO_TYPE_DFID ||
          header.info_type == FAN_EVENT_INFO_TYPE_FID) {
        // The header, the file system's id, then the handle (its size, its type, its bytes),
        // then for DFID_NAME the name.
        const unsigned char* fsid = bytes + at + sizeof header;
        const unsigned char* handle = fsid + sizeof(__kernel_fsid_t);
        unsigned handle_size = 0;
        int handle_type = 0;
        // Copied out rather than read in place, since the records need not be aligned for an int.
        std::memcpy(&handle_size, handle, sizeof handle_size);
        std::memcpy(&handle_type, handle + sizeof handle_size, sizeof handle_type);
        const unsigned char* handle_bytes = handle + sizeof handle_size + sizeof handle_type;
        const std::string key = KeyOf(fsid, handle_type, handle_bytes, handle_size);
        // Most events on the file system are outside the tree: one lookup passes them over.
        const auto* folder = watches_.Find(key);
        if (folder == nullptr) return;
        // A copy, because the calls below may drop the folder's record that `folder` points to.
        const std::string path = folder->path;
        const char* name = header.info_type == FAN_EVENT_INFO_TYPE_DFID_NAME
                               ? reinterpret_cast<const char*>(handle_bytes + handle_size)
                               : "";
        TakeOf(event.mask, key, path, name, changes);
        return;
      }
      at += header.len;
    }
  }

  void TakeOf(std::uint64_t mask, const std::string& key, const std::string& path, const char* name,
              std::vector<TreeChange>* changes) {
    // An event without a name, or named ".", is about the folder whose key it carries.
    if (*name == '\0' || std::strcmp(name, ".") == 0) {
      // The folder itself: its parent tells of it by name; the top has none to.
      if ((mask & (FAN_DELETE_SELF | FAN_MOVE_SELF)) == 0) return;
      // An empty path is the top of the tree. No watched parent would report its loss, so a rescan
      // is asked for.
      if (path.empty()) changes->push_back({TreeChange::Kind::kRescan, {}, {}, {}});
      // Only deletion ends the key's use: a moved folder keeps its handle.
      if ((mask & FAN_DELETE_SELF) != 0) watches_.Forget(key);
      return;
    }
    using Event = Watches::Event;
    // Several bits may be merged in one mask, and the first match wins: FAN_CREATE with FAN_MODIFY
    // gives kArrived, FAN_DELETE with FAN_ATTRIB gives kLeft.
    const Event kind = (mask & (FAN_CREATE | FAN_MOVED_TO)) != 0     ? Event::kArrived
                       : (mask & (FAN_DELETE | FAN_MOVED_FROM)) != 0 ? Event::kLeft
                                                                     : Event::kChanged;
    watches_.EntryChanged(path, name, kind, (mask & FAN_ONDIR) != 0, changes);
  }

  FileDescriptor fd_;
  Watches watches_;
  std::set<dev_t> marked_;
  alignas(fanotify_event_metadata) char buffer_[64 * 1024];
};

}  // namespace

std::unique_ptr<ChangeStream> StartFanotifyStream(const WatchRequest& request,
                                                  std::string* reason) {
  // FAN_NONBLOCK keeps a read of an empty queue from hanging.
  const int fd = ::fanotify_init(
      FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_NONBLOCK | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
  if (fd < 0) {
    *reason = std::string("fanotify cannot start: ") + std::strerror(errno);
    return nullptr;
  }
  auto stream = std::make_unique<FanotifyStream>(fd, request);
  stream->watches().WatchFrom("", true, nullptr);
  if (!stream->watches().first_failure().empty()) {
    *reason = stream->watches().first_failure();
    // A partly watched tree is still returned, with `reason` telling the first failure; only when
    // no folder could be watched is there no stream.
    if (stream->watches().size() == 0) return nullptr;
  }
  return stream;
}

}  // namespace brenfold::platform
