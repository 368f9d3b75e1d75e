#include <mntent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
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

}  // namespace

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
