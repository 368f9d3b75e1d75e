#include "platform/file_system.h"

namespace brenfold::platform {

namespace {

// Looks every path up whole; for file systems that keep nothing open between lookups.
class PathProbe final : public EntryProbe {
 public:
  explicit PathProbe(FileSystem& file_system) : file_system_(file_system) {}
  std::optional<EntryInfo> Stat(const std::string& path) override {
    return file_system_.Stat(path);
  }
  std::unique_ptr<ReadableFile> OpenKnownRegularFile(const std::string& path) override {
    return file_system_.OpenRegularFile(path);
  }

 private:
  FileSystem& file_system_;
};

}  // namespace

std::unique_ptr<EntryProbe> FileSystem::StartProbe() {
  return std::make_unique<PathProbe>(*this);
}

}  // namespace brenfold::platform
