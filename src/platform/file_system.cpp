#include "platform/file_system.h"

namespace brenfold::platform {

std::optional<FolderListing> ListWholeFolder(FileSystem& file_system, const std::string& path,
                                             const FolderIdSet& listed, IoError* error) {
  FolderListing listing;
  const std::optional<FolderId> id = file_system.ListFolder(
      path,
      [&](const ListedFolder& folder) {
        listing.entries.clear();  // a listing tried again starts afresh
        return !listed.contains(folder.id);
      },
      [&](const DirEntry& entry) { listing.entries.push_back(entry); }, error);
  if (!id) return std::nullopt;
  listing.id = *id;
  return listing;
}

}  // namespace brenfold::platform
