// The folders of a watched tree (change_stream_posix.cpp): found by a walk that follows
// links to folders and takes each folder once, and kept by the system's key for each, so
// that an event names its folder and a folder moved or removed drops what was below it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace brenfold::platform {

// Calls `visit` with each folder below `top` + `start` (relative, "" the top; `start`
// itself first) and its open descriptor, valid for the call; descends into a folder only
// where `visit` says so. A folder in `seen` is neither visited nor entered (links that
// loop); every visited one is added to it. Folders in `skipped` (relative) are left out.
// Those that cannot be opened are named in `failures` with the system's reason.
struct WalkFailure {
  std::string folder;
  std::string reason;
};
void WalkFolders(const std::string& top, const std::string& start,
                 const std::vector<std::string>& skipped, FolderIdSet& seen,
                 const std::function<bool(const std::string& folder, int fd)>& visit,
                 std::vector<WalkFailure>* failures);

// How many folders a walk from the top visits, as WalkFolders() visits them.
std::size_t CountFolders(const std::string& top, const std::vector<std::string>& skipped);

// "folder/name" relative to the top.
std::string JoinedPath(const std::string& folder, const std::string& name);

// The watched folders by key (an inotify watch, a fanotify file handle).
template <typename Key, typename KeyHash = std::hash<Key>>
class WatchedFolders {
 public:
  struct Folder {
    std::string path;
    FolderId id;
  };

  // False where the key names one already (the same folder reached again); it takes the
  // new path, as a folder that was moved.
  bool Add(const Key& key, const std::string& path, FolderId id) {
    const auto [at, added] = folders_.emplace(key, Folder{path, id});
    if (!added) {
      if (at->second.path == path) return false;
      const auto by_path = keys_.find(at->second.path);
      if (by_path != keys_.end() && by_path->second == key) keys_.erase(by_path);
      at->second.path = path;
    }
    keys_[path] = key;
    return added;
  }
  const Folder* Find(const Key& key) const {
    const auto found = folders_.find(key);
    return found == folders_.end() ? nullptr : &found->second;
  }
  void Remove(const Key& key) {
    const auto found = folders_.find(key);
    if (found == folders_.end()) return;
    const auto by_path = keys_.find(found->second.path);
    if (by_path != keys_.end() && by_path->second == key) keys_.erase(by_path);
    folders_.erase(found);
  }
  // The keys of `path` and of every folder below it.
  std::vector<Key> KeysAtOrBelow(const std::string& path) const {
    std::vector<Key> keys;
    for (auto at = keys_.lower_bound(path); at != keys_.end(); ++at) {
      const std::string& held = at->first;
      if (!held.starts_with(path)) break;
      if (held.size() == path.size() || path.empty() || held[path.size()] == '/') {
        keys.push_back(at->second);
      }
    }
    return keys;
  }
  std::vector<Key> Keys() const {
    std::vector<Key> keys;
    keys.reserve(folders_.size());
    for (const auto& [key, folder] : folders_) keys.push_back(key);
    return keys;
  }
  std::size_t size() const { return folders_.size(); }

 private:
  std::unordered_map<Key, Folder, KeyHash> folders_;
  std::map<std::string, Key> keys_;  // by path, so that a folder's tree is a range
};

}  // namespace brenfold::platform
