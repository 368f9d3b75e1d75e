#include <mntent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/chooser_roots.h"

namespace brenfold::platform {

namespace {

bool IsKernelInterface(std::string_view path) {
  for (const std::string_view tree : std::array<std::string_view, 3>{"/proc", "/sys", "/dev"}) {
    if (path.starts_with(tree) && (path.size() == tree.size() || path[tree.size()] == '/')) {
      return true;
    }
  }
  return false;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "a//b/./c/../d/" -> "a/b/d"; leading ".." of a relative path stay.
std::string CleanPath(const std::string& path) {
  const bool absolute = path.starts_with('/');
  std::vector<std::string_view> parts;
  const std::string_view rest(path);
  for (std::size_t start = 0; start <= rest.size();) {
    std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string clean = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) clean += '/';
    clean += parts[i];
  }
  if (clean.empty()) clean = ".";
  return clean;
}

// Makes the folder, and first its parent when that is missing too. A folder that is
// there already (made by someone else meanwhile, or on a read-only file system) counts.
bool MakeFolderWithParents(const std::string& path, int& code) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  code = errno;
  if (code == EEXIST || code == EROFS) {
    if (IsFolder(path)) return true;
    return false;
  }
  if (code != ENOENT) return false;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash < 1) return false;
  if (!MakeFolderWithParents(path.substr(0, slash), code)) return false;
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  code = errno;
  return code == EEXIST && IsFolder(path);
}

class NativeChooserFolders final : public ChooserFolders {
 public:
  std::string CurrentDirectory() override {
    std::string folder(4096, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
      if (errno != ERANGE) return {};
      folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
  }

  bool ChangeDirectory(const std::string& folder) override { return ::chdir(folder.c_str()) == 0; }

  bool IsFolder(const std::string& path) override { return brenfold::platform::IsFolder(path); }

  std::optional<std::vector<DirEntry>> List(const std::string& folder) override {
    std::optional<FolderListing> listing = file_system_->ListFolder(folder, {});
    if (!listing) return std::nullopt;
    return std::move(listing->entries);
  }

  bool CreateFolders(const std::string& path, IoError* error) override {
    int code = 0;
    if (!path.empty() && MakeFolderWithParents(CleanPath(path), code)) return true;
    if (path.empty()) code = ENOENT;
    if (error != nullptr) {
      error->kind =
          code == ENOENT || code == ENOTDIR ? IoError::Kind::kAbsent : IoError::Kind::kOther;
      error->reason = std::strerror(code);
    }
    return false;
  }

 private:
  std::unique_ptr<FileSystem> file_system_ = MakeNativeFileSystem();
};

}  // namespace

std::unique_ptr<ChooserFolders> MakeNativeChooserFolders(NameEncoding) {
  return std::make_unique<NativeChooserFolders>();
}

std::vector<std::string> ChooserRoots() {
  return ReadMountRoots();
}

std::vector<std::string> ReadMountRoots(const char* mount_table) {
  std::vector<std::string> mount_points;
  if (FILE* table = ::setmntent(mount_table, "r")) {
    // getmntent_r keeps the entry in our buffer; getmntent would share a static one.
    struct mntent entry {};
    std::array<char, 4096> buffer{};
    while (::getmntent_r(table, &entry, buffer.data(), static_cast<int>(buffer.size()))) {
      std::string point = entry.mnt_dir;
      if (IsFolder(point)) mount_points.push_back(std::move(point));
    }
    ::endmntent(table);
  }
  return DriveRoots(std::move(mount_points));
}

std::vector<std::string> DriveRoots(std::vector<std::string> mount_points) {
  std::erase_if(mount_points, [](const std::string& point) {
    return point.empty() || point[0] != '/' || point == "/" || IsKernelInterface(point);
  });
  std::sort(mount_points.begin(), mount_points.end());
  mount_points.erase(std::unique(mount_points.begin(), mount_points.end()), mount_points.end());
  mount_points.insert(mount_points.begin(), "/");
  return mount_points;
}

}  // namespace brenfold::platform
