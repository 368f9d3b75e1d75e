// The file system on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/file_system.h"

namespace brenfold::platform {

namespace {

// Gives the system's wording of `code` to a caller that wants it; false, to be returned.
bool Fail(int code, IoError* error) {
  if (error != nullptr) error->reason = std::strerror(code);
  return false;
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
  std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t count = ::read(fd_.get(), buffer, size);
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) return std::nullopt;
    }
  }

 private:
  FileDescriptor fd_;
};

// The signals that stop a program from outside (a terminal's keys, a session that ends,
// kill), whose default action ends it.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// While a page being written has a name of its own, a stop signal removes that name before
// the program ends by the signal, so that no partial page is left behind. A program writes
// one page at a time: one name is kept, in storage a signal handler may read.
struct NamedTemporary {
  std::atomic<int> folder_fd{-1};  // -1: no name to remove
  char name[NAME_MAX + 1] = {};
  bool installed[std::size(kStopSignals)] = {};
  struct sigaction saved[std::size(kStopSignals)] = {};
};
NamedTemporary named_temporary;

extern "C" void RemoveNamedTemporaryAndStop(int number) {
  const int folder_fd = named_temporary.folder_fd.load();
  if (folder_fd >= 0) ::unlinkat(folder_fd, named_temporary.name, 0);
  // Ends the program by the same signal, as its sender expects: it is held until the
  // handler returns, and then finds the default action.
  ::signal(number, SIG_DFL);
  ::raise(number);
}

// Holds the stop signals back in this thread while a name is given to the page or taken
// from it, so that the two steps that belong together are never parted.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t held;
    ::sigemptyset(&held);
    for (int signal : kStopSignals) ::sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &saved_);
  }
  ~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// Makes a stop signal remove `name` in the folder; false when another page holds the one
// place already. Signals the program ignores or handles itself are left as they are.
bool RemoveOnStopSignals(int folder_fd, const std::string& name) {
  if (named_temporary.folder_fd.load() >= 0 || name.size() >= sizeof named_temporary.name) {
    return false;
  }
  std::memcpy(named_temporary.name, name.c_str(), name.size() + 1);
  named_temporary.folder_fd.store(folder_fd);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    struct sigaction current;
    named_temporary.installed[i] = false;
    if (::sigaction(kStopSignals[i], nullptr, &current) != 0 ||
        (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) {
      continue;
    }
    struct sigaction removing = {};
    removing.sa_handler = RemoveNamedTemporaryAndStop;
    // One stop signal at a time: a second one waits until the first has removed the name.
    ::sigemptyset(&removing.sa_mask);
    for (int signal : kStopSignals) ::sigaddset(&removing.sa_mask, signal);
    named_temporary.saved[i] = current;
    named_temporary.installed[i] = ::sigaction(kStopSignals[i], &removing, nullptr) == 0;
  }
  return true;
}

void KeepOnStopSignals() {
  named_temporary.folder_fd.store(-1);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (!named_temporary.installed[i]) continue;
    named_temporary.installed[i] = false;
    struct sigaction current;
    // A handler the program set meanwhile stays.
    if (::sigaction(kStopSignals[i], nullptr, &current) == 0 &&
        current.sa_handler == RemoveNamedTemporaryAndStop) {
      ::sigaction(kStopSignals[i], &named_temporary.saved[i], nullptr);
    }
  }
}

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
      const StopSignalsHeld held;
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
    const StopSignalsHeld held;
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
    const StopSignalsHeld held;
    if (::renameat(folder_.get(), temp_name_.c_str(), folder_.get(), page_name_.c_str()) != 0) {
      return Fail(errno, error);
    }
    if (removed_on_signals_) KeepOnStopSignals();
    committed_ = true;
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
      const StopSignalsHeld held;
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
  explicit PosixFileSystem(TemporaryFiles temporary_files) : temporary_files_(temporary_files) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    new_file_mode_ = 0666 & ~mask;
  }

  std::optional<FolderListing> ListFolder(const std::string& path,
                                          const FolderIdSet& listed) override {
    return ListKept(path, [&listed](const FolderId& id) { return !listed.contains(id); });
  }

  std::optional<FolderListing> ListFolderOnce(
      const std::string& path, const std::function<bool(const FolderId&)>& first_time) override {
    return ListKept(path, first_time);
  }

  std::optional<FolderId> ListFolderInto(const std::string& path,
                                         const std::function<bool(const FolderId&)>& first_time,
                                         const TakeEntry& take) override {
    std::optional<FolderListing> listing = List(path, first_time, take);
    if (!listing) return std::nullopt;
    return listing->id;
  }

  std::unique_ptr<EntryProbe> StartProbe() override;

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
  template <typename FirstTime>
  static std::optional<FolderListing> ListKept(const std::string& path,
                                               const FirstTime& first_time) {
    std::vector<DirEntry> entries;
    std::optional<FolderListing> listing =
        List(path, first_time, [&entries](std::string_view name, bool is_folder) {
          entries.push_back({std::string(name), is_folder});
        });
    if (listing) listing->entries = std::move(entries);
    return listing;
  }

  // Hands each entry to `take`; the listing holds the folder's identity only.
  template <typename FirstTime, typename Take>
  static std::optional<FolderListing> List(const std::string& path, const FirstTime& first_time,
                                           const Take& take) {
    // getdents64() rather than opendir(), which looks the open folder up once more than the
    // folder's identity needs; a tree of 17,000 folders spares as many system calls.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folder_stat;
    if (fd.get() < 0 || ::fstat(fd.get(), &folder_stat) != 0) return std::nullopt;
    FolderListing listing;
    listing.id = {static_cast<std::uint64_t>(folder_stat.st_dev),
                  static_cast<std::uint64_t>(folder_stat.st_ino)};
    if (!first_time(listing.id)) return listing;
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
        take(std::string_view(name), is_folder);
      }
    }
    return listing;
  }

  TemporaryFiles temporary_files_;
  mode_t new_file_mode_;
};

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
