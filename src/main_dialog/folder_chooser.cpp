/*
 * Holds the folder chooser's decisions apart from its window. The two request makers set flags
 * that later steps read: AsksBeforeClosing while the chooser is still open, CreateAfterClose once
 * it has closed. The other functions open and list folders, answer a call for help and split a
 * path into rows. A folder that cannot be opened or created is reported through the return value,
 * while an empty answer that should be created, or missing help, throws.
 */
#include "main_dialog/folder_chooser.h"

#include <stdexcept>

namespace brenfold {

TChooserRequest TextFolderRequest() {
  TChooserRequest request;
  request.help_context = 1000;
  return request;
}

TChooserRequest OutputFolderRequest() {
  TChooserRequest request;
  request.allow_typing = true;
  request.ask_before_create = true;
  request.create_after_close = true;
  request.help_context = 1000;
  return request;
}

bool AsksBeforeClosing(const TChooserRequest& request, bool answer_is_existing_folder) {
  return request.ask_before_create && !answer_is_existing_folder;
}

bool CreatesAfterClose(const TChooserRequest& request, const WindowVariant& variant,
                       bool answer_is_empty) {
  // The flag comes first, so an empty answer throws only for a request that creates its folder.
  if (!request.create_after_close) return false;
  if (answer_is_empty) throw std::runtime_error(std::string(variant.create_folder_error));
  return true;
}

bool AsksBeforeClosing(const TChooserRequest& request, platform::ChooserFolders& folders,
                       const std::string& answer) {
  // With the flag unset, the folder is not looked up at all.
  return request.ask_before_create && AsksBeforeClosing(request, folders.IsFolder(answer));
}

// An empty result means either that nothing was to be created or that creation succeeded; only a
// failed creation gives an error.
std::optional<platform::IoError> CreateAfterClose(const TChooserRequest& request,
                                                  const WindowVariant& variant,
                                                  platform::ChooserFolders& folders,
                                                  const std::string& answer) {
  if (!CreatesAfterClose(request, variant, answer.empty())) return std::nullopt;
  platform::IoError error;
  if (folders.CreateFolders(answer, &error)) return std::nullopt;
  return error;
}

std::optional<std::string> OpenChooserFolder(platform::ChooserFolders& folders,
                                             const std::string& folder) {
  if (!folders.ChangeDirectory(folder)) return std::nullopt;
  // Reading the directory back turns a relative choice such as "docs\" or "c:" into the folder it
  // led to.
  return folders.CurrentDirectory();
}

ChooserEntries ListChooserEntries(platform::ChooserFolders& folders, const Collation& collation,
                                  const std::string& folder) {
  ChooserEntries entries;
  std::optional<std::vector<platform::DirEntry>> listing = folders.List(folder);
  if (!listing) return entries;
  for (platform::DirEntry& entry : *listing) {
    (entry.is_folder ? entries.folders : entries.files).push_back(std::move(entry.name));
  }
  listing.reset();
  collation.Sort(entries.folders);
  collation.Sort(entries.files);
  return entries;
}

void AskForHelp(const WindowVariant& variant, int help_context) {
  // Zero stands for no help topic, and the call then does nothing in either variant.
  if (help_context == 0) return;
  if (variant.help_reports_missing) throw std::runtime_error(std::string(kHelpMissingError));
}

// Goes from the outermost folder inwards: "C:\docs\a" gives the folders "C:\", "C:\docs" and
// "C:\docs\a", shown as "C:\", "docs" and "a". A separator at position 0 ends no name, so
// "/home/x" begins with "/home", shown whole.
std::vector<ChooserPathRow> FolderAndAncestors(const platform::PathRules& rules,
                                               std::string_view folder) {
  std::vector<ChooserPathRow> chain;
  std::size_t name_start = 0;
  for (std::size_t pos = 0; pos < folder.size();) {
    const auto byte = static_cast<unsigned char>(folder[pos]);
    // In a double-byte code page the second byte can equal '\'; stepping over both bytes keeps
    // such a character from splitting a name.
    if (rules.has_lead_bytes && rules.lead_bytes[byte] && pos + 1 < folder.size()) {
      pos += 2;
      continue;
    }
    if (folder[pos] == rules.separator && pos > 0) {
      if (folder[pos - 1] == ':') {
        // A drive's root keeps its separator and shows itself.
        const std::string root(folder.substr(0, pos + 1));
        chain.push_back({root, root});
      } else {
        chain.push_back({std::string(folder.substr(0, pos)),
                         std::string(folder.substr(name_start, pos - name_start))});
      }
      name_start = pos + 1;
    }
    ++pos;
  }
  // A bare root such as "C:\" was already added in the loop and is not repeated; an empty path
  // still gives one row, with both texts empty.
  if (chain.empty() || chain.back().folder != folder) {
    chain.push_back({std::string(folder), std::string(folder.substr(name_start))});
  }
  return chain;
}

}  // namespace brenfold
