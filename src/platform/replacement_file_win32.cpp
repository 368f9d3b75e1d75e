#include "platform/replacement_file_win32.h"

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/file_handle_win32.h"

namespace brenfold::platform {

namespace {

// A page with one of these cannot be replaced.
constexpr DWORD kFailsAsReadOnly =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The attributes the page's file has while it is written: out of sight, and kept in the
// cache rather than written out early.
constexpr DWORD kWhileWritten = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;

// Whether the system removes the file when its last handle closes, which it does however
// the process ends (TerminateProcess, taskkill /F, a console's Ctrl-C).
bool SetRemovedOnClose(HANDLE file, bool removed) {
  FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(removed)};
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Clears the attributes the file was written with; the others stay as the system set them.
bool ClearWhileWrittenAttributes(HANDLE file) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return false;
  const DWORD attributes = basic.FileAttributes & ~kWhileWritten;
  basic = FILE_BASIC_INFO{};  // times of 0 stay as they are
  basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

// Gives the open file the name `full_path`, in place of any file of that name.
bool RenameOpenFile(HANDLE file, const std::wstring& full_path) {
  const std::size_t name_bytes = full_path.size() * sizeof(wchar_t);
  // The name ends in a NUL, which FileNameLength leaves out.
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes +
                                    sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, full_path.c_str(), name_bytes + sizeof(wchar_t));
  return ::SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

// The new page, written under a temporary name beside the old one. The system removes it
// however the process ends, until the moment it takes the page's name.
class Win32ReplacementFile final : public ReplacementFile {
 public:
  Win32ReplacementFile(HANDLE handle, SystemPath temp_path, std::wstring target)
      : handle_(handle),
        temp_path_(std::move(temp_path)),
        target_(std::move(target)),
        removed_on_close_(SetRemovedOnClose(handle_.get(), true)) {}

  ~Win32ReplacementFile() override {
    if (committed_) return;
    handle_.Close();
    if (removed_on_close_) return;
    if (temp_path_.narrow()) {
      ::DeleteFileA(temp_path_.a());
    } else {
      ::DeleteFileW(temp_path_.w());
    }
  }

  bool Write(const char* data, std::size_t size, IoError* error) override {
    while (size > 0) {
      const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!::WriteFile(handle_.get(), data, chunk, &written, nullptr)) {
        return Fail(::GetLastError(), error);
      }
      data += written;
      size -= written;
    }
    return true;
  }

  bool TruncateTo(std::uint64_t size, IoError* error) override {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handle_.get(), position, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(handle_.get())) {
      return Fail(::GetLastError(), error);
    }
    return true;
  }

  bool Commit(IoError* error) override {
    // On the disk before it takes the old page's place, so that a crash leaves one of the
    // two pages whole.
    if (!::FlushFileBuffers(handle_.get())) return Fail(::GetLastError(), error);
    // Seen before it is the page: a hidden page could not be replaced by the next run.
    if (!ClearWhileWrittenAttributes(handle_.get())) return Fail(::GetLastError(), error);
    // The file would go with its new name too: the removal is taken back just before the
    // rename. An end of the process between the two leaves the file under its temporary
    // name; nothing else runs in between.
    if (removed_on_close_ && !SetRemovedOnClose(handle_.get(), false)) {
      return Fail(::GetLastError(), error);
    }
    if (!RenameOpenFile(handle_.get(), target_)) {
      const DWORD code = ::GetLastError();
      removed_on_close_ = SetRemovedOnClose(handle_.get(), true);
      return Fail(code, error);
    }
    committed_ = true;
    // Flushed and named: closing can no longer lose any of the page.
    handle_.Close();
    return true;
  }

 private:
  Handle handle_;
  SystemPath temp_path_;
  std::wstring target_;
  bool removed_on_close_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<ReplacementFile> StartWin32Replacement(const std::string& target,
                                                       NameEncoding names, IoError* error) {
  auto fail = [error](DWORD code) -> std::unique_ptr<ReplacementFile> {
    Fail(code, error);
    return nullptr;
  };
  SystemPath target_path(target, names);
  if (!target_path.fits()) return fail(ERROR_FILENAME_EXCED_RANGE);
  WIN32_FILE_ATTRIBUTE_DATA existing{};
  if (Attributes(target_path, &existing)) {
    // A folder of that name, or a page that is read-only, hidden or system, cannot be
    // replaced. Windows refuses the last two only when the file is created, and Wine lets
    // root write a read-only one, so ask here.
    if (existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return fail(ERROR_ACCESS_DENIED);
    if (existing.dwFileAttributes & kFailsAsReadOnly) return fail(ERROR_ACCESS_DENIED);
  } else if (const DWORD code = ::GetLastError(); code != ERROR_FILE_NOT_FOUND) {
    return fail(code);
  }
  // The new page is made beside the old one under a name no longer than its own, so that
  // a path near the limit fails no earlier than the page itself would.
  const std::size_t folder_end = FolderEnd(target, names);
  const std::string folder = target.substr(0, folder_end);
  DWORD last_error = ERROR_FILE_EXISTS;
  for (unsigned attempt = 0; attempt < 64 && last_error == ERROR_FILE_EXISTS; ++attempt) {
    const unsigned long tag =
        (::GetCurrentProcessId() * 2654435761UL + ::GetTickCount() + attempt * 40503UL) & 0xFFFFFF;
    char name[16];
    std::snprintf(name, sizeof name, "~mst%06lx", tag);
    SystemPath temp_path(folder + name, names);
    // DELETE for the removal on close and the rename through the handle.
    HANDLE handle = Open(temp_path, GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE, FILE_SHARE_READ,
                         CREATE_NEW, kWhileWritten);
    if (handle != INVALID_HANDLE_VALUE) {
      return std::make_unique<Win32ReplacementFile>(handle, std::move(temp_path),
                                                    RenameTargetOf(target, names));
    }
    last_error = ::GetLastError();
  }
  return fail(last_error);
}

}  // namespace brenfold::platform
