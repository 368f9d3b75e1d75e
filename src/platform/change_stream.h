// What changes in a folder's tree, as the system tells it (brenfold-cli --watch): inotify
// where its watches fit the user's limit, else fanotify where the process may use it, else
// nothing but a clock, on Linux; ReadDirectoryChangesW on Windows. One
// file per platform makes it (change_stream_posix.cpp, change_stream_win32.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace brenfold::platform {

// One thing the system told, or failed to tell.
struct TreeChange {
  enum class Kind {
    kEntry,   // `name` in `folder` was made, written, removed or renamed
    kRescan,  // what changed in `folder` (and below it) is not known: look at it all again
  };
  Kind kind = Kind::kEntry;
  // Relative to the tree's top, with the platform's separators; empty: the top itself.
  std::string folder;
  std::string name;  // kEntry only
  // kRescan: what happened, one line for the user (an overflow, a watch not placed).
  std::string note;
};

class ChangeStream {
 public:
  virtual ~ChangeStream() = default;
  // Waits until the system tells something or `timeout_ms` has passed (negative: no
  // bound; the wait is then a blocking one, no timer), and appends what it told. False
  // where the stream has broken and tells nothing more.
  virtual bool Wait(int timeout_ms, std::vector<TreeChange>* changes) = 0;
  // Whether every change in the tree reaches Wait(): false where some folders are not
  // watched, or none, so that only a look at the tree from time to time finds them.
  virtual bool Complete() const = 0;
  // How it watches, for the user ("inotify, 1204 folders").
  virtual std::string Description() const = 0;
};

// How the tree is watched: the system's best way that fits, or one named (tests).
enum class WatchWay { kBest, kInotify, kFanotify, kClock };

struct WatchRequest {
  std::string top;                           // the tree's top folder, as given
  NameEncoding names = NameEncoding::kUtf8;  // of `top` and of the names told
  WatchWay way = WatchWay::kBest;
  // Folders not to watch below the top, relative to it (the page's own folder of data).
  std::vector<std::string> skipped;
};

// The stream for the tree. Never nothing: where no way of the system's can watch it, a
// stream that is never Complete() and tells nothing; `note` says then why.
std::unique_ptr<ChangeStream> WatchTree(const WatchRequest& request, std::string* note);

// Where `name` is one that a replacement file (FileSystem::StartReplacement) takes while it
// is written: the name of the file it will replace in the same folder, or an empty one
// where the name does not tell; nothing where it is no such name.
std::optional<std::string> ReplacementTarget(std::string_view name);

// The way the environment names (BRENFOLD_WATCH=inotify, fanotify or clock), for tests;
// kBest where it names none or another.
WatchWay WatchWayFromEnvironment();

}  // namespace brenfold::platform
