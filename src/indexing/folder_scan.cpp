#include "indexing/folder_scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "indexing/exclude_patterns.h"
#include "indexing/find_text_files.h"
#include "indexing/folder_scan_node.h"
#include "indexing/resource_limits.h"
#include "indexing/text_rules.h"
#include "indexing/thread_growth.h"
#include "indexing/worker_threads.h"
#include "platform/processors.h"

namespace brenfold {

namespace {

using scan::Node;
using scan::Nodes;

// How often a walk that waits for a folder still reports how far the threads have come,
// however often other folders are done meanwhile.
constexpr auto kProgressInterval = kLongestReportGap;
// A listing under way adds its wanted entries to the count in steps of this many, so that
// the threads seldom meet on it; one on the walking thread reports at each step.
constexpr std::size_t kEntriesToldAtOnce = 256;
// The walk over a folder of many entries reports after each this many, as its waits do.
constexpr std::size_t kEntriesBetweenReports = 1 << 16;
// A listing counts for the thread growth as one request and one more for each this many
// entries it read: a big folder is no more requests in flight than a small one.
constexpr std::size_t kEntriesARequest = 32;

// The folder a thread listed last, held open until its next listing, which opens its
// folder by name in this one where it is a subfolder of it: the folder a thread takes next
// mostly is, since the first subfolder is on top of the stack. Depth then costs nothing
// along a chain of folders, and each thread holds two folders at the most.
class LastListed {
 public:
  explicit LastListed(platform::FileSystem& file_system) : file_system_(file_system) {}
  ~LastListed() { Set(nullptr, platform::ListedFolder::kNoHandle); }
  LastListed(const LastListed&) = delete;
  LastListed& operator=(const LastListed&) = delete;

  // Where `node` is to be opened from: its folder's handle, if held.
  std::intptr_t ParentOf(const Node& node) const {
    return node.parent != nullptr && node.parent == node_ ? handle_
                                                          : platform::ListedFolder::kNoHandle;
  }
  // `node` was listed last, its folder held as `handle` (or none); the one before is closed.
  void Set(const Node* node, std::intptr_t handle) {
    if (handle_ != platform::ListedFolder::kNoHandle) file_system_.CloseFolder(handle_);
    node_ = node;
    handle_ = handle;
  }

 private:
  platform::FileSystem& file_system_;
  const Node* node_ = nullptr;
  std::intptr_t handle_ = platform::ListedFolder::kNoHandle;
};

class FolderScan {
 public:
  FolderScan(const IndexingContext& context, FoundList& found, IndexProgress* progress,
             IndexGaps* gaps)
      : context_(context),
        found_(found),
        progress_(progress),
        gaps_(gaps),
        sort_threads_(std::max(1u, std::min(context.threads, platform::UsableProcessors()))) {}
  ~FolderScan() {
    Stop();
    threads_.Join();
  }
  FolderScan(const FolderScan&) = delete;
  FolderScan& operator=(const FolderScan&) = delete;

  void Run(const std::string& folder_text, const std::string& prefix_text) {
    path_ = WithTrailingSeparator(context_.path_rules, folder_text);
    prefix_ = WithTrailingSeparator(context_.path_rules, prefix_text);
    reach_prefix_ = prefix_;
    auto root = std::make_unique<Node>();
    root->path = path_;
    Node* const first = root.get();
    walk_nodes_.push_back(std::move(root));
    // One thread named: the walk alone, listing as it goes. Where fewer workers start than
    // asked, the run goes on with those it has, down to none. One starts for the first
    // folder, and more only as folders wait with no worker idle: a huge folder alone, or a
    // tree of few folders, has no use for a thousand.
    if (context_.threads > 1) {
      queue_.push_back(first);
      has_workers_ = true;  // before any worker looks
      if (threads_.Start(
              1, [this] { Work(); }, [this] { Stop(); }) == 0) {
        has_workers_ = false;  // none to race with
      }
    }
    Walk(first);
    Stop();
    threads_.Join();
    threads_.Rethrow();
  }

 private:
  // A folder on the walk.
  struct Frame {
    Node* listing;               // the node whose entries are walked
    Nodes* children;             // nodes at the walk's own paths for its subfolders, in order
    std::size_t next = 0;        // the entry to take next
    std::size_t next_child = 0;  // the node for the next subfolder
    bool entered = false;        // the entry `next` is a folder already walked
    // path_, prefix_ and reach_prefix_ of this folder, with their separator
    std::size_t path_size;
    std::size_t prefix_size;
    std::size_t reach_prefix_size;
  };

  // --- The workers: each takes a folder, lists it and queues its subfolders.
  //
  // One stack under one lock serves all workers: a listing costs a system call or more,
  // which dwarfs a push and a pop, and the walk wants the folders in its own order, which a
  // shared stack gives. Per-worker queues with stealing would be the step where the lock
  // shows in a profile, as with many workers over folders of very few entries each.

  void Work() {
    // Made for the first folder the worker lists: of a thousand workers on a tree of few
    // folders, most list none.
    std::optional<Collation> collation;
    LastListed last(context_.file_system);
    // Past the threads the growth has working, a worker waits (see ThreadGrowth).
    const unsigned me = next_worker_.fetch_add(1);
    for (;;) {
      Node* node;
      {
        std::unique_lock lock(mutex_);
        parked_.wait(lock, [&] { return stopping_ || me < growth_.active(); });
        ++idle_;
        work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (stopping_) return;
        node = queue_.back();
        queue_.pop_back();
        node->taken = true;
      }
      if (context_.variant.sort_folder_entries && !collation) {
        collation.emplace(context_.collation.Clone());
      }
      List(*node, collation ? &*collation : nullptr, last, false);
      Done(*node, true);
    }
  }

  // After `node` is listed: its subfolders go to the workers, the first on top, as the
  // walk wants them. The thread that listed it takes the first itself (it still holds the
  // folder open, see LastListed), so only the others wake a worker.
  void Done(Node& node, bool on_worker) {
    std::size_t wanted;
    {
      const std::lock_guard lock(mutex_);
      node.done = true;
      Queue(node.children);
      wanted = WorkersWanted(on_worker && !node.children.empty() ? 1 : 0);
    }
    StartWorkers(wanted);
    node_done_.notify_one();
    const std::size_t others = node.children.size() - (on_worker ? 1 : 0);
    if (node.children.empty() || others == 0) return;
    if (others == 1) {
      work_ready_.notify_one();
    } else {
      work_ready_.notify_all();
    }
  }

  // With mutex_ held: how many more workers the queued folders want, `taking` of them about
  // to be taken by a worker that is not idle.
  std::size_t WorkersWanted(std::size_t taking) const {
    const std::size_t waiting = queue_.size() - std::min(queue_.size(), taking);
    return waiting > idle_ ? waiting - idle_ : 0;
  }
  // As many as the growth has working at the most.
  void StartWorkers(std::size_t wanted) {
    if (wanted != 0) threads_.GrowBy(wanted, growth_.active());
  }

  // With mutex_ held.
  void Queue(const Nodes& nodes) {
    if (!has_workers_) return;  // the walk lists each folder as it comes to it
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) queue_.push_back(node->get());
  }

  // Lists the folder `node` found, on a worker or (`on_walk`) the walking thread.
  void List(Node& node, const Collation* collation, LastListed& last, bool on_walk) {
    bool first_time = false;
    // The folder held open once listed, for the thread's next listing.
    std::intptr_t kept = platform::ListedFolder::kNoHandle;
    const auto claim = [&](const platform::ListedFolder& folder) {
      const platform::FolderId& id = folder.id;
      {
        const std::lock_guard lock(claims_mutex_);
        // A listing tried once more asks again.
        const auto [claimed, inserted] = listed_by_.try_emplace(id, &node);
        first_time = inserted || claimed->second == &node;
      }
      if (first_time && folder.keep != nullptr) {
        *folder.keep = true;
        kept = folder.handle;
      }
      return first_time;
    };
    std::size_t listed = 0;
    std::vector<std::uint32_t> wanted;
    // The wanted entries of this listing that entries_found_ counts already: a folder of
    // many entries is told as it goes, not only once it is done.
    std::size_t told = 0;
    const auto take_back_told = [&] {
      entries_found_ -= told;
      told = 0;
    };
    const platform::PathRules& rules = context_.path_rules;
    const ExcludePatterns* const exclude = context_.exclude;
    std::string matched_name;
    const std::string& path = node.path;
    // Entries are taken as they are read, so that a folder of millions is never held
    // twice.
    const auto take = [&](const platform::DirEntry& entry) {
      ++listed;
      const bool is_folder = entry.is_folder;
      const bool is_wanted = IsWantedEntry(rules, entry.name);
      if (!is_folder && !is_wanted) return;
      if (exclude != nullptr) {
        matched_name = exclude->MatchedName(entry.name);
        if (exclude->Excludes(node.matched_path, matched_name, is_folder)) return;
      }
      node.names += entry.name;
      const auto name_end = static_cast<std::uint32_t>(node.names.size());
      // A short name is a dozen characters; one past the room for it is none.
      const std::size_t reach_size = entry.name_is_own ? 0 : entry.short_name.size();
      if (!entry.name_is_own && (reach_size == 0 || reach_size > UINT16_MAX)) {
        node.entries.push_back({name_end, 0, false, false, true});
        return;
      }
      if (reach_size != 0) node.names += entry.short_name;
      node.entries.push_back(
          {name_end, static_cast<std::uint16_t>(reach_size), is_folder, is_wanted, false});
      if (is_wanted) {
        wanted.push_back(static_cast<std::uint32_t>(node.entries.size() - 1));
        if (wanted.size() - told == kEntriesToldAtOnce) {
          entries_found_ += kEntriesToldAtOnce;
          told = wanted.size();
          if (on_walk) Report();
        }
      }
      if (is_folder) {
        const std::string_view reach_name = node.ReachName(node.entries.size() - 1);
        auto child = std::make_unique<Node>();
        child->path.reserve(path.size() + reach_name.size() + 1);
        child->path.append(path).append(reach_name) += rules.separator;
        child->parent = &node;
        child->name_at = static_cast<std::uint32_t>(path.size());
        if (exclude != nullptr) {
          child->matched_path.append(node.matched_path).append(matched_name) += '/';
        }
        node.children.push_back(std::move(child));
      }
    };
    // A listing that failed part way is taken from the start once more.
    const auto list = [&] {
      node.names.clear();
      node.entries.clear();
      node.children.clear();
      wanted.clear();
      take_back_told();
      kept = platform::ListedFolder::kNoHandle;
      std::optional<platform::FolderId> id = context_.file_system.ListFolderIn(
          last.ParentOf(node), node.name_at, path, claim, take, &node.failure, &stop_);
      if (!id) kept = platform::ListedFolder::kNoHandle;  // a failed listing holds nothing
      return id;
    };
    std::optional<platform::FolderId> id;
    {
      RetryAlone::Step step(retry_);
      id = list();
      if (!id && IsTransient(node.failure) && !stop_.load()) {
        // Tried again once the other threads hold no listing open; then it counts.
        step.BecomeAlone();
        node.failure = {};
        id = list();
        if (!id && IsTransient(node.failure) && !stop_.load()) {
          throw RunFailure(true, std::string(ShownFolderPath(context_.path_rules, node.path)),
                           node.failure.reason);
        }
      }
    }
    std::string().swap(node.path);
    last.Set(&node, kept);
    // The listing alone tells of the disk; the sort below is the processor's.
    // The walk alone never grows: one thread was named, or none could start.
    const auto saturated = [this] {
      const std::lock_guard lock(mutex_);
      return idle_ == 0 && !queue_.empty();
    };
    if (has_workers_ && growth_.Completed(1 + listed / kEntriesARequest, saturated)) Regrow();
    // A stopped scan has no use for what a listing cut short holds.
    if (!id || stop_.load()) {
      take_back_told();
      node.ReleaseEntries();
      node.children.clear();
      return;
    }
    node.id = *id;
    if (!first_time) {
      node.state = Node::State::kReachedAgain;
      return;
    }
    if (collation != nullptr && wanted.size() > 1) {
      std::vector<std::uint32_t> order = collation->Order(
          wanted.size(), [&](std::size_t i) { return node.Name(wanted[i]); }, sort_threads_);
      for (std::uint32_t& i : order) i = wanted[i];
      node.own_order = std::move(order);
    } else {
      node.own_order = std::move(wanted);
    }
    node.state = Node::State::kListed;
    entries_found_ += node.own_order.size() - told;
    ++folders_listed_;
  }

  // The threads the growth wants working: woken where parked, and started for folders that
  // wait with no worker idle.
  void Regrow() {
    std::size_t wanted;
    {
      const std::lock_guard lock(mutex_);
      wanted = WorkersWanted(0);
    }
    StartWorkers(wanted);
    {
      // A worker that tested the number before it changed is waiting by now.
      const std::lock_guard lock(mutex_);
    }
    parked_.notify_all();
  }

  void Stop() {
    stop_.store(true);  // a listing under way gives way too
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    node_done_.notify_all();
    parked_.notify_all();
  }

  // --- The walk: the scan's own order over what the threads found.

  // False when the run stops first (a thread failed). Without workers the walk lists the
  // folder itself; with them it waits, so that a slow listing never holds up the reports
  // (and a front end's chance to stop the run).
  bool Wait(Node& node) {
    std::unique_lock lock(mutex_);
    if (!has_workers_ && !node.taken) {
      node.taken = true;
      lock.unlock();
      List(node, &context_.collation, walk_last_, true);
      Done(node, false);
      lock.lock();
    }
    auto report_at = std::chrono::steady_clock::now() + kProgressInterval;
    while (!node.done) {
      if (stopping_) return false;
      // Other folders done meanwhile wake the wait, but do not put off the report.
      if (node_done_.wait_until(lock, report_at) == std::cv_status::timeout ||
          std::chrono::steady_clock::now() >= report_at) {
        lock.unlock();
        Report();
        lock.lock();
        report_at = std::chrono::steady_clock::now() + kProgressInterval;
      }
    }
    return true;
  }

  void Report() {
    if (progress_ != nullptr) progress_->FolderScanned(folders_listed_, entries_found_);
  }

  void Walk(Node* root) {
    if (!Enter(root)) return;
    const char separator = context_.path_rules.separator;
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      const Node& listing = *frame.listing;
      if (frame.next == listing.entries.size()) {
        Leave();
        continue;
      }
      const Node::Entry& entry = listing.entries[frame.next];
      const std::string_view name = listing.Name(frame.next);
      const std::string_view reach_name = listing.ReachName(frame.next);
      path_.resize(frame.path_size);
      prefix_.resize(frame.prefix_size);
      reach_prefix_.resize(frame.reach_prefix_size);
      if (entry.unreachable) {
        ++frame.next;
        if (gaps_ != nullptr) gaps_->EntryUnreachable(std::string(path_).append(name));
        continue;
      }
      if (entry.is_folder && !frame.entered) {
        // The subfolder's entries come first.
        frame.entered = true;
        Node* child = (*frame.children)[frame.next_child++].get();
        path_.append(reach_name) += separator;
        prefix_.append(name) += separator;
        reach_prefix_.append(reach_name) += separator;
        if (!Enter(child)) return;  // `frame` may be gone now
        continue;
      }
      frame.entered = false;
      ++frame.next;
      if (entry.wanted && !context_.variant.sort_folder_entries) {
        found_.push_back(prefix_, name, reach_prefix_, reach_name);
      }
      if (frame.next % kEntriesBetweenReports == 0) Report();  // a folder of many
    }
  }

  // Starts on the folder that `node` found at path_. One that could not be listed, or that
  // the walk has taken already by another way, contributes nothing.
  bool Enter(Node* node) {
    if (!Wait(*node)) return false;
    if (node->state == Node::State::kFailed) {
      if (gaps_ != nullptr && node->failure.kind == platform::IoError::Kind::kOther) {
        gaps_->FolderNotListed(ShownFolderPath(context_.path_rules, path_), node->failure.reason);
      }
      return true;
    }
    if (!walked_.insert(node->id).second) return true;
    Node* listing = node;
    Nodes* children = &node->children;
    if (node->state == Node::State::kReachedAgain) {
      // Another way reached the folder first: its entries are the same, but whether a
      // subfolder can be opened may depend on the path (its length, the links on it), so
      // the subfolders are opened once more at the walk's own paths.
      {
        const std::lock_guard lock(claims_mutex_);
        listing = listed_by_.at(node->id);
      }
      if (!Wait(*listing)) return false;
      walk_children_.push_back(std::make_unique<Nodes>());
      children = walk_children_.back().get();
      const char separator = context_.path_rules.separator;
      for (std::size_t i = 0; i < listing->entries.size(); ++i) {
        if (!listing->entries[i].is_folder) continue;
        auto child = std::make_unique<Node>();
        child->path.append(path_).append(listing->ReachName(i)) += separator;
        if (context_.exclude != nullptr) {
          child->matched_path.append(node->matched_path)
              .append(context_.exclude->MatchedName(listing->Name(i))) += '/';
        }
        children->push_back(std::move(child));
      }
      std::size_t wanted;
      {
        const std::lock_guard lock(mutex_);
        Queue(*children);
        wanted = WorkersWanted(0);
      }
      StartWorkers(wanted);
      work_ready_.notify_all();
    }
    stack_.push_back(
        {listing, children, 0, 0, false, path_.size(), prefix_.size(), reach_prefix_.size()});
    return true;
  }

  void Leave() {
    Frame& frame = stack_.back();
    Node& listing = *frame.listing;
    if (context_.variant.sort_folder_entries) {
      prefix_.resize(frame.prefix_size);
      reach_prefix_.resize(frame.reach_prefix_size);
      std::size_t taken = 0;
      for (std::uint32_t i : listing.own_order) {
        found_.push_back(prefix_, listing.Name(i), reach_prefix_, listing.ReachName(i));
        if (++taken % kEntriesBetweenReports == 0) Report();
      }
    }
    listing.ReleaseEntries();
    stack_.pop_back();
    Report();
  }

  const IndexingContext& context_;
  FoundList& found_;
  IndexProgress* progress_;
  IndexGaps* gaps_;
  // The threads one folder's names are sorted on: the other threads mostly wait while a
  // big folder is sorted, and more than the processors gain nothing.
  const unsigned sort_threads_;
  // Whether workers list folders; settled before the walk starts (and before the first
  // worker, which may queue folders before the start returns).
  bool has_workers_ = false;
  LastListed walk_last_{context_.file_system};

  std::mutex mutex_;  // the queue, stopping_ and each node's `done`
  std::condition_variable work_ready_;
  std::condition_variable node_done_;
  std::condition_variable parked_;  // for the workers the growth has no work for
  std::vector<Node*> queue_;        // the next folder to list at the back
  std::size_t idle_ = 0;            // workers waiting for a folder, not parked
  bool stopping_ = false;
  std::atomic<bool> stop_{false};
  RetryAlone retry_;

  std::mutex claims_mutex_;
  // The node that lists each folder: the first to open it.
  std::unordered_map<platform::FolderId, Node*, platform::FolderIdHash> listed_by_;
  std::atomic<std::size_t> folders_listed_{0};
  std::atomic<std::size_t> entries_found_{0};

  // The walk's own. Nodes live until the scan ends: a thread may still be listing one
  // the walk no longer needs.
  Nodes walk_nodes_;
  std::vector<std::unique_ptr<Nodes>> walk_children_;
  platform::FolderIdSet walked_;
  std::vector<Frame> stack_;
  std::string path_;          // of the folder being walked, or of the subfolder to enter
  std::string prefix_;        // its entry path
  std::string reach_prefix_;  // the path that reaches it from the text folder (see FoundList)

  ThreadGrowth growth_{context_.threads, MostThreads(context_), platform::UsableProcessors(),
                       platform::ProcessorTimeUsed};
  std::atomic<unsigned> next_worker_{0};
  WorkerThreads threads_;
};

}  // namespace

void ScanFolders(const IndexingContext& context, const std::string& folder_path,
                 const std::string& relative_prefix, FoundList& found, IndexProgress* progress,
                 IndexGaps* gaps) {
  FolderScan(context, found, progress, gaps).Run(folder_path, relative_prefix);
}

}  // namespace brenfold
