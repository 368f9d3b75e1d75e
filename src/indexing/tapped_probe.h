// A probe that keeps the first bytes of the files read through it: the lists take an
// entry's preview from the very bytes the page's preview read, without reading it again.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace brenfold {

// The beginning of a file as it was read.
struct FileStart {
  // More than a list's preview can take, even of a line of nothing but CRs.
  static constexpr std::size_t kKeptBytes = 64 * 1024;
  std::string bytes;    // the first bytes read, up to kKeptBytes
  bool cut = false;     // more than those was read
  bool failed = false;  // a read failed
};

class TappedProbe final : public platform::EntryProbe {
 public:
  explicit TappedProbe(platform::EntryProbe& probe) : probe_(probe) {}

  std::optional<platform::EntryInfo> Stat(const std::string& path,
                                          platform::IoError* error = nullptr) override {
    return probe_.Stat(path, error);
  }
  std::unique_ptr<platform::ReadableFile> OpenKnownRegularFile(
      const std::string& path, platform::IoError* error = nullptr) override;

  // What was read of the file opened last; none when none was opened.
  const FileStart* start() const { return opened_ ? &start_ : nullptr; }

 private:
  platform::EntryProbe& probe_;
  FileStart start_;
  bool opened_ = false;
};

}  // namespace brenfold
