// What the POSIX file system's files share: a descriptor closed with its owner, and the
// system's errors as the file system reports them.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_system.h"

namespace brenfold::platform {

inline IoError::Kind KindOf(int code) {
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
inline bool Fail(int code, IoError* error) {
  if (error != nullptr) {
    error->kind = KindOf(code);
    error->reason = std::strerror(code);
  }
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

}  // namespace brenfold::platform
