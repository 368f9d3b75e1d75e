// brenfold-cli --watch's core: the changes the system tells of the tree, gathered until
// they settle, its own writes left out, so that one update writes them all.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/change_stream.h"

namespace brenfold {

// What the watch writes inside the tree, relative to its top as the stream names folders:
// a change there is its own, never a reason for another update.
struct OwnFiles {
  char separator = '/';
  std::string folder;              // the output folder
  std::vector<std::string> names;  // in it: the page, its record, the list
  // Folders in it whose whole tree is the watch's own (the page's data).
  std::vector<std::string> subfolders;
  // Names of other folders (the list's, where it is not beside the page).
  std::vector<std::pair<std::string, std::string>> elsewhere;
};

// Whether `name` in `folder` is a file of the watch's own, or one it writes on its way
// there: the name a page is written under before it takes its own
// (platform::ReplacementTarget) and a list's numbered parts (name + "." ...).
bool IsOwnFile(const OwnFiles& own, const std::string& folder, const std::string& name);

struct WatchTiming {
  using Duration = std::chrono::milliseconds;
  Duration settle{150};       // quiet this long after the last change: they are written
  Duration most_gather{600};  // however many keep coming, no longer than this
  Duration clock{10000};      // where the stream misses changes: a look this often
};

struct GatheredChanges {
  bool whole_tree = false;
  std::set<std::string> folders;   // changed, or to be looked at again
  std::vector<std::string> notes;  // what the stream said went wrong, a line each
  std::size_t changes = 0;         // entries told changed
  bool by_clock = false;           // nothing told: the look a stream that misses changes needs
  bool broken = false;             // the stream tells nothing more
};

class ChangeGatherer {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  ChangeGatherer(platform::ChangeStream& stream, OwnFiles own, WatchTiming timing = {},
                 Now now = &Clock::now)
      : stream_(stream), own_(std::move(own)), timing_(timing), now_(std::move(now)) {}

  // Waits for a change that is not the watch's own, with no timer while none comes (but
  // where the stream misses changes), then for them to settle. What came, to be written
  // in one update.
  GatheredChanges Next();

 private:
  // Takes what a wait brought; whether anything of it counts.
  bool Take(const std::vector<platform::TreeChange>& changes, GatheredChanges& gathered) const;

  platform::ChangeStream& stream_;
  OwnFiles own_;
  WatchTiming timing_;
  Now now_;
  std::vector<platform::TreeChange> changes_;  // reused from wait to wait
};

}  // namespace brenfold
