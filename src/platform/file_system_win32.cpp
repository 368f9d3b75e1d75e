// The file system on Windows: the wide API for brenfold's UTF-8 names, the ANSI API for
// brenfold-legacy's code page bytes.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/system_path_win32.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

namespace {

constexpr DWORD kFailsAsReadOnly =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The result of CloseHandle counts: it may report a write that never reached the disk.
  bool Close() {
    if (!valid()) return true;
    return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
  }

 private:
  HANDLE handle_;
};

HANDLE Open(const SystemPath& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (path.narrow()) {
    return ::CreateFileA(path.a(), access, share, nullptr, disposition, flags, nullptr);
  }
  return ::CreateFileW(path.w(), access, share, nullptr, disposition, flags, nullptr);
}

IoError::Kind KindOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:  // a file taken for a folder ("a.txt\\")
    case ERROR_DIRECTORY: return IoError::Kind::kAbsent;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_WORKING_SET_QUOTA:
    case ERROR_COMMITMENT_LIMIT: return IoError::Kind::kTransient;
    default: return IoError::Kind::kOther;
  }
}

// Gives the system's wording of `code` to a caller that wants it; false, to be returned.
bool Fail(DWORD code, IoError* error) {
  if (error != nullptr) {
    error->kind = KindOf(code);
    error->reason = SystemErrorText(code);
  }
  return false;
}

bool Attributes(const SystemPath& path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  if (!path.fits()) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return path.narrow() ? ::GetFileAttributesExA(path.a(), GetFileExInfoStandard, data) != 0
                       : ::GetFileAttributesExW(path.w(), GetFileExInfoStandard, data) != 0;
}

// The folder with links followed, as the system names it (GetFinalPathNameByHandleW), in
// the names' encoding; nothing when it is no folder or the code page cannot spell its path.
std::optional<ResolvedFolder> ResolvedFolderOf(const SystemPath& folder, NameEncoding names) {
  if (!folder.fits()) return std::nullopt;
  // FILE_FLAG_BACKUP_SEMANTICS opens folders; links to folders are followed.
  Handle handle(Open(folder, FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle.get(), wide.data(), static_cast<DWORD>(wide.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < wide.size()) {
      wide.resize(length);
      break;
    }
    wide.resize(length + 1);
  }
  // \\?\C:\docs is C:\docs, \\?\UNC\server\share is \\server\share.
  if (wide.starts_with(L"\\\\?\\UNC\\")) {
    wide.replace(0, 8, L"\\\\");
  } else if (wide.starts_with(L"\\\\?\\")) {
    wide.erase(0, 4);
  }
  if (wide.size() > 3 && wide.back() == L'\\') wide.pop_back();
  ResolvedFolder resolved;
  resolved.id.device = info.dwVolumeSerialNumber;
  resolved.id.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (names == NameEncoding::kUtf8) {
    resolved.path = WideToUtf8(wide);
    return resolved;
  }
  // A character the code page has no byte for would name another folder.
  BOOL defaulted = FALSE;
  const int size =
      ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &defaulted);
  if (size <= 0 || defaulted) return std::nullopt;
  resolved.path.resize(static_cast<std::size_t>(size));
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        resolved.path.data(), size, nullptr, nullptr);
  return resolved;
}

class Win32ReadableFile final : public ReadableFile {
 public:
  explicit Win32ReadableFile(HANDLE handle) : handle_(handle) {}
  std::optional<std::size_t> Read(char* buffer, std::size_t size, IoError* error) override {
    DWORD count = 0;
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!::ReadFile(handle_.get(), buffer, wanted, &count, nullptr)) {
      Fail(::GetLastError(), error);
      return std::nullopt;
    }
    return count;
  }

 private:
  Handle handle_;
};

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

std::optional<EntryInfo> InfoOf(const WIN32_FILE_ATTRIBUTE_DATA& data) {
  const std::uint64_t size =
      (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EntryInfo{EntryKind::kFolder, 0};
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return EntryInfo{EntryKind::kOther, 0};
  return EntryInfo{EntryKind::kFile, size};
}

class Win32EntryProbe final : public EntryProbe {
 public:
  explicit Win32EntryProbe(NameEncoding names) : names_(names) {}

  // The directory entry itself, hidden and system entries included.
  std::optional<EntryInfo> Stat(const std::string& path, IoError* error) override {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!Attributes(SystemPath(path, names_), &data)) {
      Fail(::GetLastError(), error);
      return std::nullopt;
    }
    return InfoOf(data);
  }

  std::unique_ptr<ReadableFile> OpenKnownRegularFile(const std::string& path,
                                                     IoError* error) override {
    const SystemPath system_path(path, names_);
    if (!system_path.fits()) {
      Fail(ERROR_FILENAME_EXCED_RANGE, error);
      return nullptr;
    }
    // Others may read the file meanwhile but not write it; one that is open for writing
    // elsewhere is not opened.
    Handle handle(Open(system_path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN));
    if (!handle.valid()) {
      Fail(::GetLastError(), error);
      return nullptr;
    }
    // Opened as what was looked up: a file on a disk, not a device or pipe that took its
    // name since. No file is there then.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      Fail(ERROR_FILE_NOT_FOUND, error);
      return nullptr;
    }
    return std::make_unique<Win32ReadableFile>(handle.release());
  }

 private:
  NameEncoding names_;
};

// Closes a folder listing however its reading ends.
struct FindHandle {
  HANDLE handle;
  ~FindHandle() {
    if (handle != INVALID_HANDLE_VALUE) ::FindClose(handle);
  }
};

// A link to a folder is marked as a directory too.
bool IsFolder(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What the find data tells besides the name, at no cost.
void AddFindData(const WIN32_FIND_DATAW& data, DirEntry& entry) {
  // FILETIME counts 100 ns from 1601; 1970 is 11,644,473,600 seconds later.
  constexpr std::int64_t kTicksTo1970 = 116444736000000000;
  const auto ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime);
  entry.modified_ns = (ticks - kTicksTo1970) * 100;
  if (!entry.is_folder) {
    entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
}

DirEntry Utf8Entry(const WIN32_FIND_DATAW& data) {
  DirEntry entry(WideToUtf8(data.cFileName), IsFolder(data));
  AddFindData(data, entry);
  return entry;
}

// brenfold-legacy's entry: its name as the ANSI functions give it, which is its own only
// where it leads back to this very name; otherwise the short name, where the volume keeps
// one that the code page spells, reaches it.
DirEntry CodePageEntry(const WIN32_FIND_DATAW& data) {
  DirEntry entry(WideToAnsi(data.cFileName), IsFolder(data));
  AddFindData(data, entry);
  const auto spells = [](const std::string& ansi, const wchar_t* wide) {
    return AnsiToWide(ansi) == wide;
  };
  entry.name_is_own = spells(entry.name, data.cFileName);
  if (!entry.name_is_own && data.cAlternateFileName[0] != L'\0') {
    std::string short_name = WideToAnsi(data.cAlternateFileName);
    if (spells(short_name, data.cAlternateFileName)) entry.short_name = std::move(short_name);
  }
  return entry;
}

class Win32FileSystem final : public FileSystem {
 public:
  explicit Win32FileSystem(NameEncoding names) : names_(names) {}

  std::optional<FolderId> ListFolder(const std::string& path, const ClaimFolder& claim,
                                     const TakeEntry& take, IoError* error,
                                     const std::atomic<bool>* stop) override {
    // A folder of a million entries is no reason to keep a stopped scan waiting.
    const auto stopped = [stop] {
      return stop != nullptr && stop->load(std::memory_order_relaxed);
    };
    const SystemPath pattern(path + "*.*", names_);
    if (!pattern.fits()) {
      Fail(ERROR_FILENAME_EXCED_RANGE, error);
      return std::nullopt;
    }
    FolderId id;
    if (const DWORD code = IdentityOf(SystemPath(path, names_), &id); code != 0) {
      Fail(code, error);
      return std::nullopt;
    }
    // Both kinds of names are read wide: a code page name alone cannot tell whether it is
    // the entry's own (é best fits to e, beside a file that may be called so).
    const std::wstring wide_pattern = pattern.narrow() ? AnsiToWide(pattern.a()) : pattern.w();
    // Only brenfold-legacy may need the short names.
    const FINDEX_INFO_LEVELS level = pattern.narrow() ? FindExInfoStandard : FindExInfoBasic;
    WIN32_FIND_DATAW data;
    // The listing is opened before the folder is claimed: a folder whose attributes can be read
    // but not its entries must stay unclaimed, for another way to it to list it.
    const FindHandle find{::FindFirstFileExW(wide_pattern.c_str(), level, &data,
                                             FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH)};
    if (find.handle == INVALID_HANDLE_VALUE) {
      Fail(::GetLastError(), error);
      return std::nullopt;
    }
    if (!claim(ListedFolder{id})) return id;  // reached again: not read twice
    // Each entry goes on as it is read, so that the scan can tell how far a folder of many
    // has come. An error part way ends the listing like its end does; what was read so far
    // stays.
    do {
      const std::wstring_view name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      take(pattern.narrow() ? CodePageEntry(data) : Utf8Entry(data));
    } while (!stopped() && ::FindNextFileW(find.handle, &data));
    return id;
  }

  std::unique_ptr<EntryProbe> StartProbe() override {
    return std::make_unique<Win32EntryProbe>(names_);
  }

  std::optional<ResolvedFolder> ResolveFolder(const std::string& path) override {
    return ResolvedFolderOf(SystemPath(path, names_), names_);
  }

  std::unique_ptr<ReplacementFile> StartReplacement(const std::string& target,
                                                    IoError* error) override {
    auto fail = [error](DWORD code) -> std::unique_ptr<ReplacementFile> {
      Fail(code, error);
      return nullptr;
    };
    SystemPath target_path(target, names_);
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
    const std::size_t folder_end = FolderEnd(target, names_);
    const std::string folder = target.substr(0, folder_end);
    DWORD last_error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < 64 && last_error == ERROR_FILE_EXISTS; ++attempt) {
      const unsigned long tag =
          (::GetCurrentProcessId() * 2654435761UL + ::GetTickCount() + attempt * 40503UL) &
          0xFFFFFF;
      char name[16];
      std::snprintf(name, sizeof name, "~mst%06lx", tag);
      SystemPath temp_path(folder + name, names_);
      // DELETE for the removal on close and the rename through the handle.
      HANDLE handle = Open(temp_path, GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE,
                           FILE_SHARE_READ, CREATE_NEW, kWhileWritten);
      if (handle != INVALID_HANDLE_VALUE) {
        return std::make_unique<Win32ReplacementFile>(handle, std::move(temp_path),
                                                      RenameTargetOf(target, names_));
      }
      last_error = ::GetLastError();
    }
    return fail(last_error);
  }

 private:
  // The volume and file index of a folder; 0, or the error when it cannot be opened.
  static DWORD IdentityOf(const SystemPath& folder, FolderId* id) {
    // FILE_FLAG_BACKUP_SEMANTICS opens folders; links to folders are followed.
    Handle handle(Open(folder, FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info)) {
      return ::GetLastError();
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
    id->device = info.dwVolumeSerialNumber;
    id->inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return 0;
  }

  NameEncoding names_;
};

}  // namespace

// The page is always held under a temporary name: Windows has no files without one.
std::unique_ptr<FileSystem> MakeNativeFileSystem(NameEncoding names, TemporaryFiles) {
  return std::make_unique<Win32FileSystem>(names);
}

}  // namespace brenfold::platform
