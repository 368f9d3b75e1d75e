// What inotify's and fanotify's streams share (change_stream_posix.cpp): the watched
// folders by the system's key for each, placed over the whole tree or a part of it, a
// folder moved in watched with all below it and one moved out dropped, and the notes of
// folders that could not be watched.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/change_stream.h"
#include "platform/watched_folders_posix.h"

namespace brenfold::platform {

// Waits until `fd` (non-blocking) can be read or `timeout_ms` has passed (negative: no
// bound), then reads it into `buffer` until it has nothing more, handing each read's byte
// count to `take`, which says whether the stream goes on. False where it has broken.
bool WaitAndRead(int fd, int timeout_ms, char* buffer, std::size_t size,
                 const std::function<bool(std::size_t got)>& take);

template <typename Key, typename KeyHash = std::hash<Key>>
class TreeWatches {
 public:
  // Places a watch on the open folder; its key, or nothing with the system's reason.
  using Place = std::function<std::optional<Key>(int fd, std::string* reason)>;
  using Drop = std::function<void(const Key& key)>;

  TreeWatches(const WatchRequest& request, Place place, Drop drop)
      : top_(request.top),
        skipped_(request.skipped),
        place_(std::move(place)),
        drop_(std::move(drop)) {}

  // Watches every folder of the tree (`whole`: those watched that are no longer there are
  // dropped), or those of `start`'s tree; what could not be watched becomes a rescan with a
  // note.
  void WatchFrom(const std::string& start, bool whole, std::vector<TreeChange>* changes) {
    std::vector<WalkFailure> failures;
    FolderIdSet seen;
    std::unordered_set<Key, KeyHash> visited;
    WalkFolders(
        top_, start, skipped_, seen,
        [&](const std::string& folder, int fd) {
          std::string reason;
          const std::optional<Key> key = place_(fd, &reason);
          if (!key) {
            failures.push_back({folder, reason});
            return false;
          }
          struct stat info;
          ::fstat(fd, &info);
          const FolderId id{static_cast<std::uint64_t>(info.st_dev), info.st_ino};
          visited.insert(*key);
          // A folder watched already, reached again by another way (a link): it keeps its
          // path while that still leads to it; one that does not has been moved here.
          if (const auto* known = folders_.Find(*key); known != nullptr && known->path != folder) {
            if (IdAt(known->path) == id) return false;
          }
          folders_.Add(*key, folder, id);
          return true;
        },
        &failures);
    if (whole) {
      unwatched_ = 0;
      for (const Key& key : folders_.Keys()) {
        if (visited.count(key) == 0) Forget(key);  // gone while what said so was lost
      }
    }
    if (failures.empty()) return;
    unwatched_ += failures.size();
    const std::string note =
        std::to_string(failures.size()) + (failures.size() == 1 ? " folder" : " folders") +
        " could not be watched (" + (failures[0].folder.empty() ? "." : failures[0].folder) + ": " +
        failures[0].reason + ")";
    if (changes != nullptr) changes->push_back({TreeChange::Kind::kRescan, start, {}, note});
    if (first_failure_.empty()) first_failure_ = note;
  }

  // Events were lost: the whole tree is looked at again, and its watches placed again.
  void Overflowed(std::string note, std::vector<TreeChange>* changes) {
    changes->push_back({TreeChange::Kind::kRescan, {}, {}, std::move(note)});
    WatchFrom("", true, changes);
  }

  enum class Event { kChanged, kArrived, kLeft };
  // `name` in the watched folder at `folder` changed, arrived (made, moved in) or left
  // (removed, moved out); `is_folder` where the event says it is one.
  void EntryChanged(const std::string& folder, const std::string& name, Event event, bool is_folder,
                    std::vector<TreeChange>* changes) {
    if (event != Event::kLeft && IsUnnamedFile(folder, name)) return;
    changes->push_back({TreeChange::Kind::kEntry, folder, name, {}});
    const std::string entry = JoinedPath(folder, name);
    if (event == Event::kLeft && is_folder) {
      // What was watched through it goes.
      for (const Key& key : folders_.KeysAtOrBelow(entry)) Forget(key);
    } else if (event == Event::kArrived) {
      struct stat info;
      const std::string full = top_ + '/' + entry;
      if (is_folder || (::stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
        // Entries made in it before its watch was placed are found by the update's scan.
        WatchFrom(entry, false, changes);
      }
    }
  }

  // The watch is gone (the system removed it, or the folder).
  void Forget(const Key& key) {
    drop_(key);
    folders_.Remove(key);
  }
  const typename WatchedFolders<Key, KeyHash>::Folder* Find(const Key& key) const {
    return folders_.Find(key);
  }
  bool Complete() const { return unwatched_ == 0; }
  std::size_t size() const { return folders_.size(); }
  const std::string& first_failure() const { return first_failure_; }

 private:
  std::optional<FolderId> IdAt(const std::string& folder) const {
    struct stat info;
    const std::string path = folder.empty() ? top_ : top_ + '/' + folder;
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FolderId{static_cast<std::uint64_t>(info.st_dev), info.st_ino};
  }

  // A file made without a name (O_TMPFILE, as the page is written) is told of as "#" and
  // its inode number; no listing holds it until it is linked, which is told by its name.
  bool IsUnnamedFile(const std::string& folder, const std::string& name) const {
    if (name.size() < 2 || name[0] != '#' ||
        name.find_first_not_of("0123456789", 1) != std::string::npos) {
      return false;
    }
    struct stat info;
    const std::string full = top_ + '/' + JoinedPath(folder, name);
    return ::lstat(full.c_str(), &info) != 0 && errno == ENOENT;
  }

  std::string top_;
  std::vector<std::string> skipped_;
  Place place_;
  Drop drop_;
  WatchedFolders<Key, KeyHash> folders_;
  std::size_t unwatched_ = 0;
  std::string first_failure_;
};

}  // namespace brenfold::platform
