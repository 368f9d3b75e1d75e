// Linux: inotify where a watch for each folder fits what is left of the user's limit,
// counted first; else a look from time to time.
#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "platform/change_stream.h"
#include "platform/clock_stream.h"
#include "platform/fanotify_stream_posix.h"
#include "platform/inotify_stream_posix.h"
#include "platform/watched_folders_posix.h"

namespace brenfold::platform {

namespace {

// Gives nothing both for a file that cannot be opened and for one that does not start with a
// number; WatchTree then skips its counting and tries inotify straight away.
std::optional<std::size_t> NumberIn(const char* path) {
  std::ifstream file(path);
  std::size_t value = 0;
  if (!(file >> value)) return std::nullopt;
  return value;
}

// The watches the user's processes hold now, as far as /proc shows them (those of
// processes it may not look into are not counted).
std::size_t WatchesInUse() {
  std::size_t count = 0;
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) return 0;
  const uid_t user = ::getuid();
  while (const dirent* process = ::readdir(processes)) {
    // Processes are the entries of /proc with a number for a name; the rest, such as "self" or
    // "sys", are passed over, so no process is counted twice.
    if (process->d_name[0] < '0' || process->d_name[0] > '9') continue;
    const std::string base = std::string("/proc/") + process->d_name;
    std::ifstream status(base + "/status");
    std::string line;
    bool same_user = false;
    while (std::getline(status, line)) {
      if (line.starts_with("Uid:")) {
        // The first number after "Uid:" is the real user ID, the same one getuid() gives; strtoul
        // skips the tab before it.
        same_user = std::strtoul(line.c_str() + 4, nullptr, 10) == user;
        break;
      }
    }
    if (!same_user) continue;
    DIR* fds = ::opendir((base + "/fd").c_str());
    if (fds == nullptr) continue;
    while (const dirent* fd = ::readdir(fds)) {
      if (fd->d_name[0] == '.') continue;
      char target[64];
      const std::string link = base + "/fd/" + fd->d_name;
      // readlink adds no NUL, so the comparison goes by the length returned. A longer target is
      // cut at 63 bytes and cannot equal the 18 characters looked for.
      const ssize_t size = ::readlink(link.c_str(), target, sizeof target - 1);
      if (size <= 0 ||
          std::string_view(target, static_cast<std::size_t>(size)) != "anon_inode:inotify") {
        continue;
      }
      // The kernel writes one "inotify wd:" line here for each watch of the descriptor, so
      // counting lines counts watches.
      std::ifstream info(base + "/fdinfo/" + fd->d_name);
      while (std::getline(info, line)) count += line.starts_with("inotify wd:") ? 1 : 0;
    }
    ::closedir(fds);
  }
  ::closedir(processes);
  return count;
}

}  // namespace

// "." + the target's name + "." + six letters or digits (replacement_file_posix.cpp).
std::optional<std::string> ReplacementTarget(std::string_view name) {
  // Nine is a target of one character plus the two dots and six characters around it.
  if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.') return std::nullopt;
  for (const char c : name.substr(name.size() - 6)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  }
  // For ".page.html.Ab12Cd", 17 characters, this takes 9 from the second on: "page.html".
  return std::string(name.substr(1, name.size() - 8));
}

std::unique_ptr<ChangeStream> WatchTree(const WatchRequest& request, std::string* note) {
  if (request.way == WatchWay::kClock) return StartClockStream();
  std::string reason;
  if (request.way == WatchWay::kFanotify) {
    // A way that was named does not fall back to inotify: if fanotify fails, the clock stream
    // takes over.
    std::unique_ptr<ChangeStream> stream = StartFanotifyStream(request, &reason);
    if (!reason.empty()) *note = reason;
    return stream ? std::move(stream) : StartClockStream();
  }
  if (request.way == WatchWay::kBest) {
    const std::optional<std::size_t> limit = NumberIn("/proc/sys/fs/inotify/max_user_watches");
    if (limit) {
      const std::size_t folders = CountFolders(request.top, request.skipped);
      const std::size_t in_use = WatchesInUse();
      // The numbers are unsigned, so a count above the limit has to be stopped at 0 instead of
      // wrapping round to a huge one. With a limit of 8192 and 1000 in use, 7192 are left: 6500
      // folders need 7166 and get inotify, 6600 need 7276 and do not.
      const std::size_t left = *limit > in_use ? *limit - in_use : 0;
      // Room for the tree to grow by a tenth while watched.
      if (folders + folders / 10 + 16 > left) {
        *note = std::to_string(folders) + " folders need more inotify watches than the " +
                std::to_string(left) + " left of the user's " + std::to_string(*limit) +
                " (fs.inotify.max_user_watches)";
        std::unique_ptr<ChangeStream> stream = StartFanotifyStream(request, &reason);
        if (stream) {
          *note += "; fanotify watches their file system instead";
          if (!reason.empty()) *note += "; " + reason;
          return stream;
        }
        *note += "; " + reason;
        return StartClockStream();
      }
    }
  }
  // Reached with kInotify, which skips the counting, or with kBest when the tree fits or the limit
  // could not be read. A reason can come with a working stream too, so it is passed on either way.
  std::unique_ptr<ChangeStream> stream = StartInotifyStream(request, &reason);
  if (!reason.empty()) *note = reason;
  return stream ? std::move(stream) : StartClockStream();
}

}  // namespace brenfold::platform
