/*
 * Supplies the default open of a probe, made of its two simpler calls, and a folder listing
 * gathered in memory.
 */
#include "platform/file_system.h"

namespace brenfold::platform {

std::unique_ptr<ReadableFile> EntryProbe::OpenEntry(const std::string& path,
                                                    std::optional<EntryInfo>& info,
                                                    IoError* error) {
  info = Stat(path, error);
  // For a folder, `info` stays filled while nullptr is returned, which lets the caller tell it
  // from a missing entry.
  if (!info || info->kind != EntryKind::kFile) return nullptr;
  return OpenKnownRegularFile(path, error);
}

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
  // Entries taken before a failure are dropped with `listing`, so a caller never gets them without
  // an identity.
  if (!id) return std::nullopt;
  listing.id = *id;
  return listing;
}

}  // namespace brenfold::platform
