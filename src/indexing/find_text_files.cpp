#include "indexing/find_text_files.h"

#include "indexing/parallel_scan.h"
#include "indexing/scarce_files.h"
#include "indexing/text_rules.h"

namespace brenfold {

namespace {

// The scan keeps its own stack of open folders rather than recursing, so that a tree of
// any depth ends where its paths no longer fit, not where the thread's stack does.
class FolderScan {
 public:
  FolderScan(const IndexingContext& context, FoundList& found, IndexProgress* progress,
             IndexGaps* gaps)
      : context_(context), found_(found), progress_(progress), gaps_(gaps) {}

  void Run(const std::string& folder_text, const std::string& prefix_text) {
    path_ = WithTrailingSeparator(context_.path_rules, folder_text);
    prefix_ = WithTrailingSeparator(context_.path_rules, prefix_text);
    reach_prefix_ = prefix_;
    Enter();
    while (!stack_.empty()) {
      Folder& folder = stack_.back();
      if (folder.next == folder.entries.size()) {
        Leave();
        continue;
      }
      platform::DirEntry& entry = folder.entries[folder.next];
      path_.resize(folder.path_size);
      prefix_.resize(folder.prefix_size);
      reach_prefix_.resize(folder.reach_prefix_size);
      if (!entry.name_is_own && entry.short_name.empty()) {
        ++folder.next;  // nothing leads to it
        if (gaps_ != nullptr &&
            (entry.is_folder || IsWantedEntry(context_.path_rules, entry.name))) {
          gaps_->EntryUnreachable(path_ + entry.name);
        }
        continue;
      }
      const std::string& reach_name = entry.name_is_own ? entry.name : entry.short_name;
      if (entry.is_folder && !folder.entered) {
        // The subfolder's entries come first, while this folder is still being listed.
        folder.entered = true;
        const char separator = context_.path_rules.separator;
        path_.append(reach_name) += separator;
        prefix_.append(entry.name) += separator;
        reach_prefix_.append(reach_name) += separator;
        Enter();  // `folder` may be gone now
        continue;
      }
      folder.entered = false;
      ++folder.next;
      if (!IsWantedEntry(context_.path_rules, entry.name)) continue;
      if (context_.variant.sort_folder_entries) {
        // The entry is done with.
        folder.own_reach.push_back(entry.name_is_own ? std::string() : std::move(entry.short_name));
        folder.own.push_back(std::move(entry.name));
      } else {
        found_.push_back(prefix_, entry.name, reach_prefix_, reach_name);
      }
    }
  }

 private:
  struct Folder {
    std::vector<platform::DirEntry> entries;
    std::size_t next = 0;  // the entry to take next
    bool entered = false;  // the entry `next` is a folder already scanned
    // path_, prefix_ and reach_prefix_ of this folder, with their separator
    std::size_t path_size;
    std::size_t prefix_size;
    std::size_t reach_prefix_size;
    std::vector<std::string> own;  // the names of this folder's matching entries, sorted at the end
    std::vector<std::string> own_reach;  // the short names that reach them, where not their names
  };

  // Starts on the folder at path_: one that cannot be listed, or that was listed already in
  // this run by another way (links), contributes nothing.
  void Enter() {
    platform::IoError error;
    std::optional<platform::FolderListing> listing =
        platform::ListWholeFolder(context_.file_system, path_, listed_, &error);
    if (!listing && IsTransient(error)) {
      // Nothing else of the run holds a file open: once more, and then it counts.
      error = {};
      listing = platform::ListWholeFolder(context_.file_system, path_, listed_, &error);
      if (!listing && IsTransient(error)) {
        throw RunFailure(true, std::string(ShownFolderPath(context_.path_rules, path_)),
                         error.reason);
      }
    }
    if (!listing) {
      if (gaps_ != nullptr && error.kind == platform::IoError::Kind::kOther) {
        gaps_->FolderNotListed(ShownFolderPath(context_.path_rules, path_), error.reason);
      }
      return;
    }
    if (!listed_.insert(listing->id).second) return;
    stack_.push_back({std::move(listing->entries),
                      0,
                      false,
                      path_.size(),
                      prefix_.size(),
                      reach_prefix_.size(),
                      {},
                      {}});
  }

  void Leave() {
    Folder& folder = stack_.back();
    if (context_.variant.sort_folder_entries) {
      const std::vector<std::string_view> names(folder.own.begin(), folder.own.end());
      prefix_.resize(folder.prefix_size);
      reach_prefix_.resize(folder.reach_prefix_size);
      for (std::uint32_t i : context_.collation.Order(names)) {
        const std::string& reach_name = folder.own_reach[i];
        found_.push_back(prefix_, names[i], reach_prefix_,
                         reach_name.empty() ? names[i] : std::string_view(reach_name));
      }
    }
    stack_.pop_back();
    ++folders_scanned_;
    if (progress_ != nullptr) progress_->FolderScanned(folders_scanned_, found_.size());
  }

  const IndexingContext& context_;
  FoundList& found_;
  IndexProgress* progress_;
  IndexGaps* gaps_;
  std::vector<Folder> stack_;
  platform::FolderIdSet listed_;
  std::string path_;          // of the folder being listed, or of the subfolder to enter
  std::string prefix_;        // its entry path
  std::string reach_prefix_;  // the path that reaches it from the text folder (see FoundList)
  std::size_t folders_scanned_ = 0;
};

}  // namespace

std::string_view ShownFolderPath(const platform::PathRules& rules, std::string_view path) {
  // A root ("/", "C:\") keeps its separator.
  if (path.size() > 1 && path.back() == rules.separator && path[path.size() - 2] != ':') {
    path.remove_suffix(1);
  }
  return path;
}

void FindTextFiles(const IndexingContext& context, const std::string& folder_path,
                   const std::string& relative_prefix, FoundList& found, IndexProgress* progress,
                   IndexGaps* gaps) {
  // A listing holds one file open on each thread.
  const IndexingContext within = WithinOpenFiles(context, 1, 0);
  if (within.threads > 1 &&
      ScanInParallel(within, folder_path, relative_prefix, found, progress, gaps)) {
    return;
  }
  FolderScan(context, found, progress, gaps).Run(folder_path, relative_prefix);
}

}  // namespace brenfold
