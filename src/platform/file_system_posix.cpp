// The file system on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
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

#include "platform/file_system.h"
#include "platform/stop_signals_posix.h"

namespace brenfold::platform {

namespace {

IoError::Kind KindOf(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR: return IoError::Kind::kAbsent;
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case EINTR:
    case EAGAIN: return IoError::Kind::kTransient;
    default: return IoError::Kind::kOther;
  }
}

// Gives the system's wording of `code` to a caller that wants it; false, to be returned.
bool Fail(int code, IoError* error) {
  if (error != nullptr) {
    error->kind = KindOf(code);
    error->reason = std::strerror(code);
  }
  return false;
}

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
  std::optional<std::size_t> Read(char* buffer, std::size_t size, IoError* error) override {
    for (;;) {
      const ssize_t count = ::read(fd_.get(), buffer, size);
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) {
        Fail(errno, error);
        return std::nullopt;
      }
    }
  }

 private:
  FileDescriptor fd_;
};

// A hidden name beside the page, different from run to run.
std::string TemporaryNameFor(const std::string& page_name) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    static std::atomic<unsigned> counter{0};
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long mixed = static_cast<unsigned long>(now.tv_nsec) ^
                          (static_cast<unsigned long>(::getpid()) << 20) ^
                          (counter++ * 2654435761u);
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(mixed);
      mixed = mixed * 6364136223846793005ul + 1442695040888963407ul;
      byte ^= static_cast<unsigned char>(mixed >> 56);
    }
  }
  std::string name = "." + page_name + ".";
  for (unsigned char byte : bytes) name += kLetters[byte % (sizeof kLetters - 1)];
  return name;
}

// The page is written into a file of the output folder that has no name (O_TMPFILE)
// where the file system allows, so that a program ended half way, by a signal, a crash or
// a power cut, leaves nothing behind; it gets a name only once complete. Elsewhere it is
// written under a hidden temporary name, which a stop signal removes. Every step goes
// through the open output folder, so that a folder renamed meanwhile takes the page along
// and a path near the platform's limit works as far as the page's own path does.
class PosixReplacementFile final : public ReplacementFile {
 public:
  // The file itself is made by OpenFolder and one of the Create calls.
  explicit PosixReplacementFile(std::string page_name) : page_name_(std::move(page_name)) {}

  // 0 or the error.
  int OpenFolder(const std::string& path) {
    folder_ = FileDescriptor(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder_.get() < 0 ? errno : 0;
  }

  // Makes the file without a name; 0 or the error. EOPNOTSUPP, EISDIR and EINVAL (or
  // ENOENT for a missing /proc) tell that the file system or the kernel has no such files.
  int CreateUnnamed(mode_t mode) {
    const int fd = ::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    fd_ = FileDescriptor(fd);
    // It is named through /proc at the end; without /proc it could not be.
    if (::access(ProcPath().c_str(), F_OK) != 0) {
      fd_.Close();
      return ENOENT;
    }
    return 0;
  }

  // Makes the file under a hidden name that a stop signal removes; 0 or the error.
  int CreateNamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TemporaryNameFor(page_name_);
      const std::lock_guard naming(PageNamingLock());
      const int fd = ::openat(folder_.get(), name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return errno;
      }
      fd_ = FileDescriptor(fd);
      removed_on_signals_ = RemoveOnStopSignals(folder_.get(), name);
      temp_name_ = std::move(name);
      return 0;
    }
    return EEXIST;
  }

  int fd() const { return fd_.get(); }

  ~PosixReplacementFile() override {
    if (committed_) return;
    fd_.Close();
    if (temp_name_.empty()) return;  // an unnamed file goes with its last descriptor
    const std::lock_guard naming(PageNamingLock());
    ::unlinkat(folder_.get(), temp_name_.c_str(), 0);
    if (removed_on_signals_) KeepOnStopSignals();
  }

  bool Write(const char* data, std::size_t size, IoError* error) override {
    while (size > 0) {
      const ssize_t count = ::write(fd_.get(), data, size);
      if (count < 0) {
        if (errno == EINTR) continue;
        return Fail(errno, error);
      }
      data += count;
      size -= static_cast<std::size_t>(count);
      written_ += static_cast<std::uint64_t>(count);
    }
    StartWriteBack();
    return true;
  }

  bool TruncateTo(std::uint64_t size, IoError* error) override {
    const auto length = static_cast<off_t>(size);
    if (::ftruncate(fd_.get(), length) != 0) return Fail(errno, error);
    if (::lseek(fd_.get(), length, SEEK_SET) != length) return Fail(errno, error);
    written_ = size;
    if (written_back_ > size) written_back_ = size;
    return true;
  }

  bool Commit(IoError* error) override {
    // On the disk before it takes the old page's place, so that a crash leaves one of the
    // two pages whole.
    if (::fsync(fd_.get()) != 0) return Fail(errno, error);
    if (temp_name_.empty() && !GiveTemporaryName(error)) return false;
    if (!fd_.Close()) return Fail(errno, error);
    const std::lock_guard naming(PageNamingLock());
    EndOnPendingStopSignal();
    if (::renameat(folder_.get(), temp_name_.c_str(), folder_.get(), page_name_.c_str()) != 0) {
      return Fail(errno, error);
    }
    if (removed_on_signals_) KeepOnStopSignals();
    committed_ = true;
    // A stop signal that came during the rename ends the program here, the new page in its
    // place: the thread that takes signals waits for this lock, and the program could end
    // before it has its turn, the signal lost.
    EndOnPendingStopSignal();
    return true;
  }

 private:
  // A file without a name cannot be renamed over the page: it is linked under a hidden
  // name first. Through /proc, since linking the descriptor itself (AT_EMPTY_PATH) takes
  // a capability.
  bool GiveTemporaryName(IoError* error) {
    const std::string fd_path = ProcPath();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TemporaryNameFor(page_name_);
      const std::lock_guard naming(PageNamingLock());
      EndOnPendingStopSignal();
      if (::linkat(AT_FDCWD, fd_path.c_str(), folder_.get(), name.c_str(), AT_SYMLINK_FOLLOW) ==
          0) {
        removed_on_signals_ = RemoveOnStopSignals(folder_.get(), name);
        temp_name_ = std::move(name);
        return true;
      }
      if (errno != EEXIST) return Fail(errno, error);
    }
    return Fail(EEXIST, error);
  }

  std::string ProcPath() const { return "/proc/self/fd/" + std::to_string(fd_.get()); }

  // The page goes to the disk while it grows, a few megabytes at a time, so that the
  // fsync at the end waits for the last part only. Only a start: a failure shows there.
  void StartWriteBack() {
#ifdef __linux__
    constexpr std::uint64_t kWriteBackBytes = 8 << 20;
    if (written_ - written_back_ < kWriteBackBytes) return;
    ::sync_file_range(fd_.get(), static_cast<off_t>(written_back_),
                      static_cast<off_t>(written_ - written_back_), SYNC_FILE_RANGE_WRITE);
    written_back_ = written_;
#endif
  }

  FileDescriptor folder_;
  FileDescriptor fd_;
  std::string page_name_;
  std::string temp_name_;  // empty while the file has no name
  bool removed_on_signals_ = false;
  bool committed_ = false;
  std::uint64_t written_ = 0;       // where the next write goes
  std::uint64_t written_back_ = 0;  // the part whose write-back has been started
};

std::optional<EntryInfo> InfoOf(const struct stat& info) {
  EntryKind kind = EntryKind::kOther;
  if (S_ISREG(info.st_mode)) kind = EntryKind::kFile;
  if (S_ISDIR(info.st_mode)) kind = EntryKind::kFolder;
  return EntryInfo{kind, static_cast<std::uint64_t>(info.st_size)};
}

std::unique_ptr<ReadableFile> OpenReadable(int folder_fd, const char* name, IoError* error) {
  // O_NONBLOCK: should a FIFO have taken the file's place since it was looked at, opening
  // it returns at once instead of waiting for a writer.
  FileDescriptor fd(::openat(folder_fd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info;
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
    Fail(errno, error);
    return nullptr;
  }
  // What was opened need not be what was looked at: a link to a device that never ends
  // (/dev/zero) or a folder may have taken the file's place in between. No file is there.
  if (!S_ISREG(info.st_mode)) {
    Fail(ENOENT, error);
    return nullptr;
  }
  return std::make_unique<PosixReadableFile>(fd.release());
}

class PosixEntryProbe final : public EntryProbe {
 public:
  std::optional<EntryInfo> Stat(const std::string& path, IoError* error) override {
    const char* name = nullptr;
    const int folder_fd = Locate(path, &name, error);
    if (name == nullptr) return std::nullopt;
    struct stat info;
    if (::fstatat(folder_fd, name, &info, 0) != 0) {
      Fail(errno, error);
      return std::nullopt;
    }
    return InfoOf(info);
  }

  std::unique_ptr<ReadableFile> OpenKnownRegularFile(const std::string& path,
                                                     IoError* error) override {
    const char* name = nullptr;
    const int folder_fd = Locate(path, &name, error);
    return name == nullptr ? nullptr : OpenReadable(folder_fd, name, error);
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
      // answer.
      folder_path_.clear();
      folder_.Close();
      folder_ = FileDescriptor(
          ::open(std::string(path, 0, separator + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (folder_.get() < 0) {
        Fail(errno, error);
        return AT_FDCWD;
      }
      folder_path_.assign(path, 0, separator + 1);
    }
    *name = path.c_str() + separator + 1;
    return folder_.get();
  }

  std::string folder_path_;  // of folder_, when open
  FileDescriptor folder_;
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
                                     const std::atomic<bool>* stop) override;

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
    auto fail = [error](int code) -> std::unique_ptr<ReplacementFile> {
      Fail(code, error);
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
    const std::string folder_path =
        separator == std::string::npos ? "." : target.substr(0, separator + 1);
    std::string page_name = target.substr(separator == std::string::npos ? 0 : separator + 1);
    auto file = std::make_unique<PosixReplacementFile>(std::move(page_name));
    if (const int code = file->OpenFolder(folder_path); code != 0) return fail(code);
    int code = EOPNOTSUPP;
    if (temporary_files_ == TemporaryFiles::kUnnamedWherePossible) code = file->CreateUnnamed(mode);
    if (code == EOPNOTSUPP || code == EISDIR || code == EINVAL || code == ENOENT) {
      code = file->CreateNamed();
    }
    if (code != 0) return fail(code);
    // The old page's mode or the usual one, not the umask's or the private one it was made with.
    if (::fchmod(file->fd(), mode) != 0) return fail(errno);  // the file removes itself
    return file;
  }

 private:
  TemporaryFiles temporary_files_;
  mode_t new_file_mode_;
};

std::optional<FolderId> PosixFileSystem::ListFolder(const std::string& path,
                                                    const ClaimFolder& claim, const TakeEntry& take,
                                                    IoError* error, const std::atomic<bool>* stop) {
  // getdents64() rather than opendir(), which looks the open folder up once more than the
  // folder's identity needs; a tree of 17,000 folders spares as many system calls.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat folder_stat;
  if (fd.get() < 0 || ::fstat(fd.get(), &folder_stat) != 0) {
    Fail(errno, error);
    return std::nullopt;
  }
  const FolderId id{static_cast<std::uint64_t>(folder_stat.st_dev),
                    static_cast<std::uint64_t>(folder_stat.st_ino)};
  if (!claim(ListedFolder{id, fd.get()})) return id;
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
      if (stop != nullptr && stop->load(std::memory_order_relaxed)) return id;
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
  return id;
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
