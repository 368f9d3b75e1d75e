/*
 * Wraps each file the inner probe opens, so that reads pass through unchanged while their first
 * bytes are copied into the probe's one FileStart.
 */
#include "indexing/tapped_probe.h"

#include <algorithm>

namespace brenfold {

namespace {

class TappedFile final : public platform::ReadableFile {
 public:
  TappedFile(std::unique_ptr<platform::ReadableFile> file, FileStart& start)
      : file_(std::move(file)), start_(start) {}

  std::optional<std::size_t> Read(char* buffer, std::size_t size,
                                  platform::IoError* error = nullptr) override {
    const std::optional<std::size_t> count = file_->Read(buffer, size, error);
    if (!count) {
      start_.failed = true;
      return count;
    }
    // With 65000 bytes kept, a read of 1000 adds 536 and sets cut; once full, it adds none.
    const std::size_t kept = std::min(
        *count, FileStart::kKeptBytes - std::min(FileStart::kKeptBytes, start_.bytes.size()));
    start_.bytes.append(buffer, kept);
    if (kept < *count) start_.cut = true;
    return count;
  }

 private:
  std::unique_ptr<platform::ReadableFile> file_;
  // Belongs to the probe, which must therefore outlive this file.
  FileStart& start_;
};

}  // namespace

std::unique_ptr<platform::ReadableFile> TappedProbe::OpenKnownRegularFile(
    const std::string& path, platform::IoError* error) {
  std::unique_ptr<platform::ReadableFile> file = probe_.OpenKnownRegularFile(path, error);
  // An earlier file still writes to this same record, so finish reading it before opening another.
  start_ = {};
  opened_ = file != nullptr;
  if (!file) return file;
  return std::make_unique<TappedFile>(std::move(file), start_);
}

}  // namespace brenfold
