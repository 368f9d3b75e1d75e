// One small tree, made the same way on the fake file system and on the native one, so that
// one table of cases holds both to the same behaviour and the fake cannot drift from the
// real file system.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "support/fake_file_system.h"
#include "support/temp_dir.h"

namespace brenfold::testing {

class Sandbox {
 public:
  virtual ~Sandbox() = default;
  virtual platform::FileSystem& file_system() = 0;
  // The absolute path of `relative` ("a/b.txt"; "" for the tree itself), spelt as the file
  // system spells paths.
  virtual std::string Path(std::string_view relative) const = 0;
  // A folder as the core names one it lists: its path and the separator (Windows lists
  // the folder's entries only so).
  std::string FolderPath(std::string_view relative) const {
    return Path(relative) + platform::kNativePathRules.separator;
  }
  virtual void AddFile(std::string_view relative, std::string_view content) = 0;
  virtual void AddFolder(std::string_view relative) = 0;
  // A link to a folder of the tree (POSIX rows only).
  virtual void AddFolderLink(std::string_view relative, std::string_view target) = 0;
  // When a file of the tree was last written.
  virtual void SetModified(std::string_view relative, std::int64_t nanoseconds_since_1970) = 0;
};

class FakeSandbox final : public Sandbox {
 public:
  platform::FileSystem& file_system() override { return fake; }
  std::string Path(std::string_view relative) const override {
    std::string path = std::string(1, kSeparator) + "t";
    if (!relative.empty()) path += kSeparator + Spelt(relative);
    return path;
  }
  void AddFile(std::string_view relative, std::string_view content) override {
    fake.AddFile(Path(relative), std::string(content));
  }
  void AddFolder(std::string_view relative) override { fake.AddFolder(Path(relative)); }
  void AddFolderLink(std::string_view relative, std::string_view target) override {
    fake.AddFolderLink(Path(relative), Path(target));
  }
  void SetModified(std::string_view relative, std::int64_t nanoseconds_since_1970) override {
    fake.SetModified(Path(relative), nanoseconds_since_1970);
  }

  FakeFileSystem fake{platform::kNativePathRules};

 private:
  static constexpr char kSeparator = platform::kNativePathRules.separator;
  static std::string Spelt(std::string_view relative) {
    std::string spelt(relative);
    std::replace(spelt.begin(), spelt.end(), '/', kSeparator);
    return spelt;
  }
};

class NativeSandbox final : public Sandbox {
 public:
  platform::FileSystem& file_system() override { return *native_; }
  std::string Path(std::string_view relative) const override {
    return relative.empty() ? dir.path() : dir / relative;
  }
  void AddFile(std::string_view relative, std::string_view content) override {
    dir.Write(relative, content);
  }
  void AddFolder(std::string_view relative) override { dir.MakeFolder(relative); }
  void AddFolderLink(std::string_view relative, std::string_view target) override {
    std::filesystem::create_directory_symlink(Path(target), Path(relative));
  }
  void SetModified(std::string_view relative, std::int64_t nanoseconds_since_1970) override {
    const std::chrono::sys_time<std::chrono::nanoseconds> time{
        std::chrono::nanoseconds(nanoseconds_since_1970)};
    std::filesystem::last_write_time(Path(relative),
                                     std::filesystem::file_time_type::clock::from_sys(time));
  }

  TempDir dir;

 private:
  std::unique_ptr<platform::FileSystem> native_ = platform::MakeNativeFileSystem();
};

enum class SandboxKind { kFake, kNative };

inline std::unique_ptr<Sandbox> MakeSandbox(SandboxKind kind) {
  if (kind == SandboxKind::kFake) return std::make_unique<FakeSandbox>();
  return std::make_unique<NativeSandbox>();
}

inline std::string SandboxName(const ::testing::TestParamInfo<SandboxKind>& info) {
  return info.param == SandboxKind::kFake ? "Fake" : "Native";
}

// A listing's entries in name order: the order itself is the file system's own.
inline std::vector<std::pair<std::string, bool>> SortedEntries(
    const platform::FolderListing& listing) {
  std::vector<std::pair<std::string, bool>> entries;
  for (const platform::DirEntry& entry : listing.entries) {
    entries.emplace_back(entry.name, entry.is_folder);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The whole content of a file, read through the file system; nothing when it is no file.
inline std::optional<std::string> ReadThrough(platform::FileSystem& file_system,
                                              const std::string& path) {
  const auto probe = file_system.StartProbe();
  const std::optional<platform::EntryInfo> info = probe->Stat(path);
  if (!info || info->kind != platform::EntryKind::kFile) return std::nullopt;
  const auto file = probe->OpenKnownRegularFile(path);
  if (file == nullptr) return std::nullopt;
  std::string content;
  char buffer[7];  // small, so that a read ends inside a file as well as at its end
  // Up to the end of the file or to an error.
  while (const std::optional<std::size_t> count = file->Read(buffer, sizeof buffer)) {
    if (*count == 0) break;
    content.append(buffer, *count);
  }
  return content;
}

class FileSystemContract : public ::testing::TestWithParam<SandboxKind> {
 protected:
  std::unique_ptr<Sandbox> sandbox_ = MakeSandbox(GetParam());
  Sandbox& tree = *sandbox_;
  platform::FileSystem& file_system = tree.file_system();
};

}  // namespace brenfold::testing
