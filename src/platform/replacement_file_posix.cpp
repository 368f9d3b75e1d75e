// The page's new file on POSIX systems.
#include "platform/replacement_file_posix.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <utility>

#include "platform/file_descriptor_posix.h"
#include "platform/stop_signals_posix.h"

namespace brenfold::platform {

namespace {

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

}  // namespace

std::unique_ptr<ReplacementFile> StartPosixReplacement(const std::string& target,
                                                       mode_t new_file_mode,
                                                       TemporaryFiles temporary_files,
                                                       IoError* error) {
  auto fail = [error](int code) -> std::unique_ptr<ReplacementFile> {
    Fail(code, error);
    return nullptr;
  };
  mode_t mode = new_file_mode;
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
  if (temporary_files == TemporaryFiles::kUnnamedWherePossible) code = file->CreateUnnamed(mode);
  if (code == EOPNOTSUPP || code == EISDIR || code == EINVAL || code == ENOENT) {
    code = file->CreateNamed();
  }
  if (code != 0) return fail(code);
  // The old page's mode or the usual one, not the umask's or the private one it was made with.
  if (::fchmod(file->fd(), mode) != 0) return fail(errno);  // the file removes itself
  return file;
}

}  // namespace brenfold::platform
