// The file system on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_system.h"

namespace brenfold::platform {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  // The result of close() counts: it may report a write that never reached the disk.
  bool Close() {
    if (fd_ < 0) return true;
    return ::close(std::exchange(fd_, -1)) == 0;
  }

 private:
  int fd_;
};

class PosixReadableFile final : public ReadableFile {
 public:
  explicit PosixReadableFile(int fd) : fd_(fd) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t count = ::read(fd_.get(), buffer, size);
      if (count >= 0 || errno != EINTR) return count;
    }
  }

 private:
  FileDescriptor fd_;
};

class PosixReplacementFile final : public ReplacementFile {
 public:
  PosixReplacementFile(int fd, std::string temp_path, std::string target)
      : fd_(fd), temp_path_(std::move(temp_path)), target_(std::move(target)) {}

  ~PosixReplacementFile() override {
    if (!committed_) {
      fd_.Close();
      ::unlink(temp_path_.c_str());
    }
  }

  bool Write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t count = ::write(fd_.get(), data, size);
      if (count < 0) {
        if (errno == EINTR) continue;
        return Fail(errno);
      }
      data += count;
      size -= static_cast<std::size_t>(count);
    }
    return true;
  }

  bool Commit() override {
    // On the disk before it takes the old page's place, so that a crash leaves one of the
    // two pages whole.
    if (::fsync(fd_.get()) != 0) return Fail(errno);
    if (!fd_.Close()) return Fail(errno);
    if (::rename(temp_path_.c_str(), target_.c_str()) != 0) return Fail(errno);
    committed_ = true;
    return true;
  }

  std::string ErrorText() const override { return error_; }

 private:
  bool Fail(int error) {
    error_ = ErrnoText(error);
    return false;
  }

  FileDescriptor fd_;
  std::string temp_path_;
  std::string target_;
  std::string error_;
  bool committed_ = false;
};

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    new_file_mode_ = 0666 & ~mask;
  }

  std::optional<FolderListing> ListFolder(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat folder_stat;
    if (::fstat(fd, &folder_stat) != 0) {
      ::close(fd);
      return std::nullopt;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return std::nullopt;
    }
    FolderListing listing;
    listing.id = {static_cast<std::uint64_t>(folder_stat.st_dev),
                  static_cast<std::uint64_t>(folder_stat.st_ino)};
    // readdir() ends with nullptr both at the end and on an error; either way what was
    // read so far stays.
    while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      bool is_folder = entry->d_type == DT_DIR;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat target;  // links to folders count as folders
        is_folder = ::fstatat(fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
      }
      listing.entries.push_back({name, is_folder});
    }
    ::closedir(dir);
    return listing;
  }

  std::optional<EntryInfo> Stat(const std::string& path) override {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    EntryKind kind = EntryKind::kOther;
    if (S_ISREG(info.st_mode)) kind = EntryKind::kFile;
    if (S_ISDIR(info.st_mode)) kind = EntryKind::kFolder;
    return EntryInfo{kind, static_cast<std::uint64_t>(info.st_size)};
  }

  std::unique_ptr<ReadableFile> OpenRegularFile(const std::string& path) override {
    // Looked at before opening, so that a FIFO or a device is never opened; O_NONBLOCK
    // covers one that takes the file's place in between.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return nullptr;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    return std::make_unique<PosixReadableFile>(fd.release());
  }

  std::unique_ptr<ReplacementFile> StartReplacement(const std::string& target,
                                                   IoError* error) override {
    auto fail = [error](int code) -> std::unique_ptr<ReplacementFile> {
      if (error != nullptr) error->reason = ErrnoText(code);
      return nullptr;
    };
    mode_t mode = new_file_mode_;
    struct stat existing;
    if (::lstat(target.c_str(), &existing) == 0) {
      if (S_ISDIR(existing.st_mode)) return fail(EISDIR);
      if (S_ISREG(existing.st_mode)) {
        // A page without any write bit is read-only, for root too.
        if ((existing.st_mode & 0222) == 0) return fail(EACCES);
        mode = existing.st_mode & 07777;
      }
    } else if (errno != ENOENT) {
      return fail(errno);
    }
    const std::size_t separator = target.find_last_of('/');
    std::string temp_path = target.substr(0, separator + 1) + ".mstext.htm.XXXXXX";
    const int fd = ::mkostemp(temp_path.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    auto file = std::make_unique<PosixReplacementFile>(fd, temp_path, target);
    if (::fchmod(fd, mode) != 0) return fail(errno);  // the file removes itself
    return file;
  }

 private:
  mode_t new_file_mode_;
};

}  // namespace

std::unique_ptr<FileSystem> MakeNativeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace brenfold::platform
