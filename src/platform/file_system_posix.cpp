// The file system on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/exact_sizes_posix.h"
#include "platform/file_descriptor_posix.h"
#include "platform/file_system.h"
#include "platform/replacement_file_posix.h"

namespace brenfold::platform {

namespace {

// The soft limit of open files up to the hard one, once for the process, as a run of many
// threads may want more than the usual 1,024. Where the hard limit is unlimited, the
// kernel's own ceiling stops the raise short of it.
void RaiseOpenFileLimit() {
  static std::once_flag raised;
  std::call_once(raised, [] {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    const rlim_t wanted = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) == 0 || limit.rlim_max != RLIM_INFINITY) return;
    limit.rlim_cur = std::max<rlim_t>(wanted, 1 << 20);
    ::setrlimit(RLIMIT_NOFILE, &limit);
  });
}

// The soft limit of open files less those open now.
std::size_t OpenFilesLeft() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  std::size_t open = 16;  // a guess where /proc cannot say
  const int fd = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    open = 0;
    alignas(struct dirent64) char buffer[8 * 1024];
    for (ssize_t count; (count = ::getdents64(fd, buffer, sizeof buffer)) > 0;) {
      for (ssize_t offset = 0; offset < count;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
        offset += entry->d_reclen;
        if (entry->d_name[0] != '.') ++open;
      }
    }
    ::close(fd);
    if (open > 0) --open;  // the one that listed them
  }
  const auto soft = static_cast<std::size_t>(limit.rlim_cur);
  return soft > open ? soft - open : 0;
}

class PosixReadableFile final : public ReadableFile {
 public:
  // `end`: its size where the file system's sizes are exact; past it, reading only tells
  // of the end, so it is not asked. A file that grows meanwhile is read as it was opened.
  PosixReadableFile(int fd, std::optional<std::uint64_t> end) : fd_(fd), end_(end) {}
  std::optional<std::size_t> Read(char* buffer, std::size_t size, IoError* error) override {
    if (end_) {
      if (read_ >= *end_) return 0;
      size = static_cast<std::size_t>(std::min<std::uint64_t>(size, *end_ - read_));
    }
    for (;;) {
      const ssize_t count = ::read(fd_.get(), buffer, size);
      if (count >= 0) {
        read_ += static_cast<std::uint64_t>(count);
        return static_cast<std::size_t>(count);
      }
      if (errno != EINTR) {
        Fail(errno, error);
        return std::nullopt;
      }
    }
  }

 private:
  FileDescriptor fd_;
  std::optional<std::uint64_t> end_;
  std::uint64_t read_ = 0;
};

// Whether the sizes of a device's files are exact, asked once a device.
class ExactSizes {
 public:
  bool Of(dev_t device, int fd) {
    for (const auto& [known, exact] : devices_) {
      if (known == device) return exact;
    }
    const bool exact = SizesAreExact(fd);
    devices_.emplace_back(device, exact);
    return exact;
  }

 private:
  std::vector<std::pair<dev_t, bool>> devices_;
};

std::optional<EntryInfo> InfoOf(const struct stat& info) {
  EntryKind kind = EntryKind::kOther;
  if (S_ISREG(info.st_mode)) kind = EntryKind::kFile;
  if (S_ISDIR(info.st_mode)) kind = EntryKind::kFolder;
  const auto ns = [](const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  };
  return EntryInfo{kind, static_cast<std::uint64_t>(info.st_size), ns(info.st_mtim),
                   ns(info.st_ctim),
                   FolderId{static_cast<std::uint64_t>(info.st_dev), info.st_ino}};
}

// O_NONBLOCK: should a FIFO have taken the file's place since it was listed or looked at,
// opening it returns at once instead of waiting for a writer.
int OpenToRead(int folder_fd, const char* name) {
  return ::openat(folder_fd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

std::optional<EntryInfo> StatAt(int folder_fd, const char* name, IoError* error) {
  struct stat info;
  if (::fstatat(folder_fd, name, &info, 0) != 0) {
    Fail(errno, error);
    return std::nullopt;
  }
  return InfoOf(info);
}

class PosixEntryProbe final : public EntryProbe {
 public:
  std::optional<EntryInfo> Stat(const std::string& path, IoError* error) override {
    const char* name = nullptr;
    const int folder_fd = Locate(path, &name, error);
    if (name == nullptr) return std::nullopt;
    return StatAt(folder_fd, name, error);
  }

  std::unique_ptr<ReadableFile> OpenKnownRegularFile(const std::string& path,
                                                     IoError* error) override {
    std::optional<EntryInfo> info;
    std::unique_ptr<ReadableFile> file = OpenEntry(path, info, error);
    // What was opened need not be what was looked at: a link to a device that never ends
    // (/dev/zero) or a folder may have taken the file's place in between. No file is there.
    if (info && info->kind != EntryKind::kFile) Fail(ENOENT, error);
    return file;
  }

  // The open file's own status sizes it and tells what it is: a FIFO, folder or device
  // put there since the listing is closed unread.
  std::unique_ptr<ReadableFile> OpenEntry(const std::string& path, std::optional<EntryInfo>& info,
                                          IoError* error) override {
    info.reset();
    const char* name = nullptr;
    const int folder_fd = Locate(path, &name, error);
    if (name == nullptr) return nullptr;
    FileDescriptor fd(OpenToRead(folder_fd, name));
    if (fd.get() < 0) {
      const int code = errno;
      if (KindOf(code) != IoError::Kind::kOther) {
        Fail(code, error);
        return nullptr;
      }
      // What cannot be opened may still be there to look up: a file one may not read, a
      // socket.
      info = StatAt(folder_fd, name, error);
      if (info && info->kind == EntryKind::kFile) Fail(code, error);
      return nullptr;
    }
    struct stat status;
    if (::fstat(fd.get(), &status) != 0) {
      Fail(errno, error);
      return nullptr;
    }
    info = InfoOf(status);
    if (!S_ISREG(status.st_mode)) return nullptr;
    std::optional<std::uint64_t> end;
    if (exact_sizes_.Of(status.st_dev, fd.get())) end = static_cast<std::uint64_t>(status.st_size);
    return std::make_unique<PosixReadableFile>(fd.release(), end);
  }

 private:
  // The folder to look `path` up from and the name to look up in it; no name when the
  // path cannot be looked up at all (`error` tells why).
  int Locate(const std::string& path, const char** name, IoError* error) {
    *name = nullptr;
    // The whole path counts against the platform's limit, as if it were looked up whole.
    if (path.size() >= PATH_MAX) {
      Fail(ENAMETOOLONG, error);
      return AT_FDCWD;
    }
    const std::size_t separator = path.find_last_of('/');
    if (separator == std::string::npos || separator + 1 == path.size()) {
      *name = path.c_str();
      return AT_FDCWD;
    }
    if (folder_.get() < 0 || folder_path_.size() != separator + 1 ||
        path.compare(0, separator + 1, folder_path_) != 0) {
      // Only a folder that opened is kept: a failure, which may be passing (out of open
      // files), is met again by the next lookup in that folder instead of taken for its
      // answer. A folder below the one open is opened by its way from there, so that depth
      // costs nothing along a chain.
      const bool below = folder_.get() >= 0 && folder_path_.size() < separator + 1 &&
                         path.compare(0, folder_path_.size(), folder_path_) == 0;
      FileDescriptor next(
          below
              ? ::openat(folder_.get(),
                         std::string(path, folder_path_.size(), separator + 1 - folder_path_.size())
                             .c_str(),
                         kFolderFlags)
              : ::open(std::string(path, 0, separator + 1).c_str(), kFolderFlags));
      folder_path_.clear();
      folder_ = std::move(next);
      if (folder_.get() < 0) {
        Fail(errno, error);
        return AT_FDCWD;
      }
      folder_path_.assign(path, 0, separator + 1);
    }
    *name = path.c_str() + separator + 1;
    return folder_.get();
  }

  static constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  std::string folder_path_;  // of folder_, when open
  FileDescriptor folder_;
  ExactSizes exact_sizes_;
};

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(TemporaryFiles temporary_files) : temporary_files_(temporary_files) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    new_file_mode_ = 0666 & ~mask;
    RaiseOpenFileLimit();
  }

  std::optional<FolderId> ListFolder(const std::string& path, const ClaimFolder& claim,
                                     const TakeEntry& take, IoError* error,
                                     const std::atomic<bool>* stop) override {
    return ListOpened(::open(path.c_str(), kFolderFlags), claim, take, error, stop);
  }

  std::optional<FolderId> ListFolderIn(std::intptr_t parent, std::size_t name_at,
                                       const std::string& path, const ClaimFolder& claim,
                                       const TakeEntry& take, IoError* error,
                                       const std::atomic<bool>* stop) override {
    // The whole path counts against the platform's limit here too, so that what a scan
    // finds never depends on which folders it could keep open.
    if (parent == ListedFolder::kNoHandle || name_at >= path.size() || path.size() >= PATH_MAX) {
      return ListFolder(path, claim, take, error, stop);
    }
    return ListOpened(::openat(static_cast<int>(parent), path.c_str() + name_at, kFolderFlags),
                      claim, take, error, stop);
  }

  void CloseFolder(std::intptr_t folder) override { ::close(static_cast<int>(folder)); }

  std::unique_ptr<EntryProbe> StartProbe() override;

  std::optional<ResolvedFolder> ResolveFolder(const std::string& path) override {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    ResolvedFolder folder{resolved, {}};
    std::free(resolved);
    struct stat folder_stat;
    if (::stat(folder.path.c_str(), &folder_stat) != 0 || !S_ISDIR(folder_stat.st_mode)) {
      return std::nullopt;
    }
    folder.id = {static_cast<std::uint64_t>(folder_stat.st_dev),
                 static_cast<std::uint64_t>(folder_stat.st_ino)};
    return folder;
  }

  std::size_t OpenFilesToSpare() override { return OpenFilesLeft(); }

  std::unique_ptr<ReplacementFile> StartReplacement(const std::string& target,
                                                    IoError* error) override {
    return StartPosixReplacement(target, new_file_mode_, temporary_files_, error);
  }

 private:
  static constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  // Lists the folder that `opened` is (or fails where it is -1 with errno set).
  std::optional<FolderId> ListOpened(int opened, const ClaimFolder& claim, const TakeEntry& take,
                                     IoError* error, const std::atomic<bool>* stop);

  TemporaryFiles temporary_files_;
  mode_t new_file_mode_;
};

std::optional<FolderId> PosixFileSystem::ListOpened(int opened, const ClaimFolder& claim,
                                                    const TakeEntry& take, IoError* error,
                                                    const std::atomic<bool>* stop) {
  // getdents64() rather than opendir(), which looks the open folder up once more than the
  // folder's identity needs; a tree of 17,000 folders spares as many system calls.
  FileDescriptor fd(opened);
  struct stat folder_stat;
  if (fd.get() < 0 || ::fstat(fd.get(), &folder_stat) != 0) {
    Fail(errno, error);
    return std::nullopt;
  }
  const FolderId id{static_cast<std::uint64_t>(folder_stat.st_dev),
                    static_cast<std::uint64_t>(folder_stat.st_ino)};
  bool keep = false;
  // Listed, or stopped part way: the caller has what was taken, and the folder if it keeps it.
  const auto listed = [&] {
    if (keep) fd.release();
    return id;
  };
  if (!claim(ListedFolder{id, fd.get(), &keep})) return listed();
  alignas(struct dirent64) char buffer[32 * 1024];
  DirEntry taken;  // one for all, so that its name keeps its room
  // An error part way ends the listing like its end does; what was read so far stays.
  // One that may pass fails the listing, to be tried once more.
  ssize_t count;
  while ((count = ::getdents64(fd.get(), buffer, sizeof buffer)) > 0) {
    for (ssize_t offset = 0; offset < count;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
      offset += entry->d_reclen;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      // A folder of a million entries is no reason to keep a stopped scan waiting.
      if (stop != nullptr && stop->load(std::memory_order_relaxed)) return listed();
      bool is_folder = entry->d_type == DT_DIR;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat target;  // links to folders count as folders
        if (::fstatat(fd.get(), name, &target, 0) == 0) {
          is_folder = S_ISDIR(target.st_mode);
        } else if (KindOf(errno) == IoError::Kind::kTransient) {
          Fail(errno, error);
          return std::nullopt;
        }
      }
      taken.name.assign(name);
      taken.is_folder = is_folder;
      taken.file_id = static_cast<std::uint64_t>(entry->d_ino);
      take(taken);
    }
  }
  if (count < 0 && KindOf(errno) == IoError::Kind::kTransient) {
    Fail(errno, error);
    return std::nullopt;
  }
  return listed();
}

std::unique_ptr<EntryProbe> PosixFileSystem::StartProbe() {
  return std::make_unique<PosixEntryProbe>();
}

}  // namespace

// Names are bytes to the kernel, whatever they encode.
std::unique_ptr<FileSystem> MakeNativeFileSystem(NameEncoding /*names*/,
                                                 TemporaryFiles temporary_files) {
  return std::make_unique<PosixFileSystem>(temporary_files);
}

}  // namespace brenfold::platform
