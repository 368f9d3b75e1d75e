/*
 * Turns a stream of file changes into batches, each meant for one update. Next blocks until a
 * change counts, then goes on waiting until things settle or a time cap is reached. What each wait
 * brings goes through Take, which drops what IsOwnFile recognises; without that, the watch's own
 * writes would set off another update. Next empties the shared buffer before each wait.
 */
#include "indexing/change_gatherer.h"

#include <algorithm>
#include <optional>

namespace brenfold {

namespace {

// The size test asks for at least one character after the dot: for the own name "list", "list.2"
// matches, while "list." and "list2" do not.
bool NameOrPartOf(const std::string& name, const std::string& own) {
  // A list's numbered parts too.
  return name == own ||
         (name.size() > own.size() + 1 && name.starts_with(own) && name[own.size()] == '.');
}

// `name` is `own`, one of its parts, or one of those while it is written.
bool HiddenOrPartOf(const std::string& name, const std::string& own) {
  if (NameOrPartOf(name, own)) return true;
  const std::optional<std::string> target = platform::ReplacementTarget(name);
  // A replacement name that yields an empty target counts as own too.
  return target && (target->empty() || NameOrPartOf(*target, own));
}

bool AtOrBelow(const std::string& folder, const std::string& top, char separator) {
  if (folder == top) return true;
  if (top.empty()) return true;
  // The separator check keeps siblings out: top "data" covers "data/x" but not "database".
  return folder.size() > top.size() && folder.starts_with(top) && folder[top.size()] == separator;
}

int MillisecondsOf(ChangeGatherer::Clock::duration duration) {
  // Rounds up, so that 0.4 ms left waits 1 ms instead of spinning on 0. A negative span becomes 0,
  // because Next passes -1 for a wait without a time limit.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
  return static_cast<int>(std::max<decltype(ms)>(ms, 0));
}

}  // namespace

bool IsOwnFile(const OwnFiles& own, const std::string& folder, const std::string& name) {
  if (folder == own.folder) {
    for (const std::string& mine : own.names) {
      if (HiddenOrPartOf(name, mine)) return true;
    }
    for (const std::string& mine : own.subfolders) {
      if (HiddenOrPartOf(name, mine)) return true;
    }
  }
  for (const std::string& mine : own.subfolders) {
    const std::string path = own.folder.empty() ? mine : own.folder + own.separator + mine;
    if (AtOrBelow(folder, path, own.separator)) return true;
  }
  for (const auto& [other_folder, mine] : own.elsewhere) {
    if (folder == other_folder && HiddenOrPartOf(name, mine)) return true;
  }
  return false;
}

bool ChangeGatherer::Take(const std::vector<platform::TreeChange>& changes,
                          GatheredChanges& gathered) const {
  bool counts = false;
  for (const platform::TreeChange& change : changes) {
    if (change.kind == platform::TreeChange::Kind::kRescan) {
      if (!change.note.empty()) gathered.notes.push_back(change.note);
      if (change.folder.empty()) gathered.whole_tree = true;
      gathered.folders.insert(change.folder);
      counts = true;
    } else if (!IsOwnFile(own_, change.folder, change.name)) {
      gathered.folders.insert(change.folder);
      ++gathered.changes;
      counts = true;
    }
  }
  return counts;
}

GatheredChanges ChangeGatherer::Next() {
  GatheredChanges gathered;
  for (;;) {
    changes_.clear();
    const bool complete = stream_.Complete();
    const Clock::time_point asked = now_();
    if (!stream_.Wait(complete ? -1 : MillisecondsOf(timing_.clock), &changes_)) {
      gathered.broken = true;
      return gathered;
    }
    // A wait that brought only own writes goes round again, and where the stream is incomplete the
    // clock starts afresh.
    if (Take(changes_, gathered)) break;
    // Only a stream that misses changes ends a wait with nothing told.
    if (!complete && changes_.empty() && now_() - asked >= timing_.clock) {
      gathered.by_clock = true;
      gathered.whole_tree = true;
      gathered.folders.insert(std::string());
      return gathered;
    }
  }
  const Clock::time_point first = now_();
  Clock::time_point last = first;
  for (;;) {
    const Clock::time_point now = now_();
    // With the default timing, changes every 100 ms keep renewing the 150 ms of quiet, but 550 ms
    // after the first one only 50 ms remain under the 600 ms cap.
    const Clock::duration left = std::min<Clock::duration>(timing_.settle - (now - last),
                                                           timing_.most_gather - (now - first));
    if (left <= Clock::duration::zero()) break;
    changes_.clear();
    if (!stream_.Wait(MillisecondsOf(left), &changes_)) {
      gathered.broken = true;  // what came before is still written
      break;
    }
    // Own writes do not move `last`, so they cannot prolong the gathering.
    if (Take(changes_, gathered)) last = now_();
  }
  // Its room goes back once a burst has passed, so that memory stays flat.
  if (changes_.capacity() > 1024) std::vector<platform::TreeChange>().swap(changes_);
  return gathered;
}

}  // namespace brenfold
