// The file system on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/file_system.h"

namespace brenfold::platform {

namespace {

std::string ErrnoText(int error) {
  return std::strerror(error);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = other.release();
    }
    return *this;
  }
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

  bool TruncateTo(std::uint64_t size) override {
    const auto length = static_cast<off_t>(size);
    if (::ftruncate(fd_.get(), length) != 0) return Fail(errno);
    if (::lseek(fd_.get(), length, SEEK_SET) != length) return Fail(errno);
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

std::optional<EntryInfo> InfoOf(const struct stat& info) {
  EntryKind kind = EntryKind::kOther;
  if (S_ISREG(info.st_mode)) kind = EntryKind::kFile;
  if (S_ISDIR(info.st_mode)) kind = EntryKind::kFolder;
  return EntryInfo{kind, static_cast<std::uint64_t>(info.st_size)};
}

std::unique_ptr<ReadableFile> OpenReadable(int folder_fd, const char* name) {
  // O_NONBLOCK: should a FIFO have taken the file's place since it was looked at, opening
  // it returns at once instead of waiting for a writer.
  FileDescriptor fd(::openat(folder_fd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // What was opened need not be what was looked at: a link to a device that never ends
  // (/dev/zero) or a folder may have taken the file's place in between.
  struct stat info;
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  return std::make_unique<PosixReadableFile>(fd.release());
}

class PosixEntryProbe final : public EntryProbe {
 public:
  std::optional<EntryInfo> Stat(const std::string& path) override {
    const char* name = nullptr;
    const int folder_fd = Locate(path, &name);
    struct stat info;
    if (name == nullptr || ::fstatat(folder_fd, name, &info, 0) != 0) return std::nullopt;
    return InfoOf(info);
  }

  std::unique_ptr<ReadableFile> OpenKnownRegularFile(const std::string& path) override {
    const char* name = nullptr;
    const int folder_fd = Locate(path, &name);
    return name == nullptr ? nullptr : OpenReadable(folder_fd, name);
  }

 private:
  // The folder to look `path` up from and the name to look up in it; no name when the
  // path cannot be looked up at all.
  int Locate(const std::string& path, const char** name) {
    *name = nullptr;
    // The whole path counts against the platform's limit, as if it were looked up whole.
    if (path.size() >= PATH_MAX) return AT_FDCWD;
    const std::size_t separator = path.find_last_of('/');
    if (separator == std::string::npos || separator + 1 == path.size()) {
      *name = path.c_str();
      return AT_FDCWD;
    }
    if (path.compare(0, separator + 1, folder_path_) != 0 || folder_path_.size() != separator + 1) {
      folder_path_.assign(path, 0, separator + 1);
      folder_ = FileDescriptor(::open(folder_path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (folder_.get() < 0) return AT_FDCWD;
    *name = path.c_str() + separator + 1;
    return folder_.get();
  }

  std::string folder_path_;
  FileDescriptor folder_;
};

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    new_file_mode_ = 0666 & ~mask;
  }

  std::optional<FolderListing> ListFolder(const std::string& path,
                                          const FolderIdSet& listed) override {
    // getdents64() rather than opendir(), which looks the open folder up once more than the
    // folder's identity needs; a tree of 17,000 folders spares as many system calls.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folder_stat;
    if (fd.get() < 0 || ::fstat(fd.get(), &folder_stat) != 0) return std::nullopt;
    FolderListing listing;
    listing.id = {static_cast<std::uint64_t>(folder_stat.st_dev),
                  static_cast<std::uint64_t>(folder_stat.st_ino)};
    if (listed.contains(listing.id)) return listing;
    alignas(struct dirent64) char buffer[32 * 1024];
    // An error part way ends the listing like its end does; what was read so far stays.
    for (ssize_t count; (count = ::getdents64(fd.get(), buffer, sizeof buffer)) > 0;) {
      for (ssize_t offset = 0; offset < count;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
        offset += entry->d_reclen;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        bool is_folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
          struct stat target;  // links to folders count as folders
          is_folder = ::fstatat(fd.get(), name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        }
        listing.entries.push_back({name, is_folder});
      }
    }
    return listing;
  }

  std::unique_ptr<EntryProbe> StartProbe() override;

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
        mode = existing.st_mode & 0777;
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

std::unique_ptr<EntryProbe> PosixFileSystem::StartProbe() {
  return std::make_unique<PosixEntryProbe>();
}

}  // namespace

std::unique_ptr<FileSystem> MakeNativeFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace brenfold::platform
