#include "indexing/find_text_files.h"

#include <algorithm>

#include "indexing/text_rules.h"

namespace brenfold {

namespace {

class FolderScan {
 public:
  FolderScan(const IndexingContext& context, std::vector<std::string>& found,
             IndexProgress* progress)
      : context_(context), found_(found), progress_(progress) {}

  void Scan(const std::string& folder_text, const std::string& prefix_text) {
    const std::string folder_path = WithTrailingSeparator(folder_text);
    const std::string prefix = WithTrailingSeparator(prefix_text);
    std::optional<platform::FolderListing> listing = context_.file_system.ListFolder(folder_path);
    if (!listing) return;
    // A folder already open further up this descent means a loop of links: entering it
    // again would never end.
    if (std::find(descent_.begin(), descent_.end(), listing->id) != descent_.end()) return;
    descent_.push_back(listing->id);

    const bool sorted = context_.variant.sort_folder_entries;
    std::vector<std::string> folder_list;
    for (const platform::DirEntry& entry : listing->entries) {
      if (entry.is_folder) Scan(folder_path + entry.name, prefix + entry.name);
      if (!HasWantedExtension(entry.name)) continue;  // no separator follows a name's dot
      if (IsIndexFileName(entry.name)) continue;
      (sorted ? folder_list : found_).push_back(prefix + entry.name);
    }
    descent_.pop_back();

    if (sorted) {
      context_.collation.Sort(folder_list, prefix.size());
      found_.insert(found_.end(), std::make_move_iterator(folder_list.begin()),
                    std::make_move_iterator(folder_list.end()));
    }
    ++folders_scanned_;
    if (progress_ != nullptr) progress_->FolderScanned(folders_scanned_, found_.size());
  }

 private:
  const IndexingContext& context_;
  std::vector<std::string>& found_;
  IndexProgress* progress_;
  std::vector<platform::FolderId> descent_;
  std::size_t folders_scanned_ = 0;
};

}  // namespace

void FindTextFiles(const IndexingContext& context, const std::string& folder_path,
                   const std::string& relative_prefix, std::vector<std::string>& found,
                   IndexProgress* progress) {
  FolderScan(context, found, progress).Scan(folder_path, relative_prefix);
}

}  // namespace brenfold
