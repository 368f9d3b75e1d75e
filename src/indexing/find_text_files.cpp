#include "indexing/find_text_files.h"

#include "indexing/parallel_scan.h"
#include "indexing/scarce_files.h"
#include "indexing/text_rules.h"

namespace brenfold {

namespace {

// How many entries a listing takes between two reports of how far it has come.
constexpr std::size_t kEntriesToldAtOnce = 256;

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
      if (entry.is_folder && !folder.entered) {
        // The subfolder's entries come first, while this folder is still being listed.
        folder.entered = true;
        path_ += entry.name;
        path_ += context_.path_rules.separator;
        prefix_ += entry.name;
        prefix_ += context_.path_rules.separator;
        Enter();  // `folder` may be gone now
        continue;
      }
      folder.entered = false;
      ++folder.next;
      if (!HasWantedExtension(context_.path_rules, entry.name))
        continue;  // no separator follows a name's dot
      if (IsIndexFileName(entry.name)) continue;
      if (context_.variant.sort_folder_entries) {
        folder.own.push_back(std::move(entry.name));  // the entry is done with
      } else {
        found_.push_back(prefix_, entry.name);
      }
    }
  }

 private:
  struct Folder {
    std::vector<platform::DirEntry> entries;
    std::size_t next = 0;   // the entry to take next
    bool entered = false;   // the entry `next` is a folder already scanned
    std::size_t path_size;  // path_ and prefix_ of this folder, with their separator
    std::size_t prefix_size;
    std::vector<std::string> own;  // the names of this folder's matching entries, sorted at the end
  };

  // Starts on the folder at path_: one that cannot be listed, or that was listed already in
  // this run by another way (links), contributes nothing.
  void Enter() {
    platform::IoError error;
    std::vector<platform::DirEntry> entries;
    std::optional<platform::FolderId> id = List(entries, error);
    if (!id && IsTransient(error)) {
      // Nothing else of the run holds a file open: once more, and then it counts.
      error = {};
      id = List(entries, error);
      if (!id && IsTransient(error)) {
        throw RunFailure(true, std::string(ShownFolderPath(context_.path_rules, path_)),
                         error.reason);
      }
    }
    if (!id) {
      if (gaps_ != nullptr && error.kind == platform::IoError::Kind::kOther) {
        gaps_->FolderNotListed(ShownFolderPath(context_.path_rules, path_), error.reason);
      }
      return;
    }
    if (!listed_.insert(*id).second) return;
    stack_.push_back({std::move(entries), 0, false, path_.size(), prefix_.size(), {}});
  }

  // The folder at path_'s subfolders and wanted entries into `entries`, in listing order,
  // told as they come; its identity, or nothing when it cannot be listed.
  std::optional<platform::FolderId> List(std::vector<platform::DirEntry>& entries,
                                         platform::IoError& error) {
    entries.clear();
    const std::size_t found_before = entries_found_;
    std::size_t taken = 0;
    const auto take = [&](std::string_view name, bool is_folder) {
      const bool wanted = HasWantedExtension(context_.path_rules, name) && !IsIndexFileName(name);
      if (wanted) ++entries_found_;
      if (wanted || is_folder) entries.push_back({std::string(name), is_folder});
      // A folder of many entries is told as it goes; the front end keeps its own pace.
      if (++taken % kEntriesToldAtOnce == 0 && progress_ != nullptr) {
        progress_->FolderScanned(folders_scanned_, entries_found_);
      }
    };
    std::optional<platform::FolderId> id = context_.file_system.ListFolderInto(
        path_, [this](const platform::FolderId& folder) { return !listed_.contains(folder); }, take,
        &error);
    if (!id) entries_found_ = found_before;
    return id;
  }

  void Leave() {
    Folder& folder = stack_.back();
    if (context_.variant.sort_folder_entries) {
      const std::vector<std::string_view> names(folder.own.begin(), folder.own.end());
      prefix_.resize(folder.prefix_size);
      for (std::uint32_t i : context_.collation.Order(names)) found_.push_back(prefix_, names[i]);
    }
    stack_.pop_back();
    ++folders_scanned_;
    if (progress_ != nullptr) progress_->FolderScanned(folders_scanned_, entries_found_);
  }

  const IndexingContext& context_;
  FoundList& found_;
  IndexProgress* progress_;
  IndexGaps* gaps_;
  std::vector<Folder> stack_;
  platform::FolderIdSet listed_;
  std::string path_;    // of the folder being listed, or of the subfolder to enter
  std::string prefix_;  // its entry path
  std::size_t folders_scanned_ = 0;
  std::size_t entries_found_ = 0;  // the wanted entries of every folder listed so far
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
  if (within.threads > 1) {
    ScanInParallel(within, folder_path, relative_prefix, found, progress, gaps);
  } else {
    FolderScan(context, found, progress, gaps).Run(folder_path, relative_prefix);
  }
}

void FindTextFiles(const IndexingContext& context, const std::string& folder_path,
                   const std::string& relative_prefix, std::vector<std::string>& found,
                   IndexProgress* progress, IndexGaps* gaps) {
  FoundList list;
  FindTextFiles(context, folder_path, relative_prefix, list, progress, gaps);
  found.reserve(found.size() + list.size());
  for (std::string_view entry : list) found.emplace_back(entry);
}

}  // namespace brenfold
