// The file system on Windows: the wide API for brenfold's UTF-8 names, the ANSI API for
// brenfold-legacy's code page bytes.
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

namespace {

// brenfold-legacy's paths hold at most MAX_PATH - 1 characters, the limit of the ANSI API,
// which Windows enforces; it is checked here, so that Wine fails them alike.
constexpr std::size_t kMaxPath = MAX_PATH - 1;
// brenfold's wide paths longer than that reach the system in the extended-length form,
// which holds up to 32,767 characters.
constexpr std::size_t kMaxExtendedPath = 32767;

constexpr DWORD kFailsAsReadOnly =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool StartsWith(std::wstring_view path, std::wstring_view start) {
  return path.substr(0, start.size()) == start;
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// "C:\..." or "\\server\share\...": whole from its root, nothing taken from the current
// directory.
bool IsFullPath(std::wstring_view path) {
  if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2])) return true;
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// A path as the system's own rules resolve it against the current directory and drive:
// separators made backslashes, "." and ".." segments taken out.
std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;  // left for the system to refuse
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

}  // namespace

std::wstring ExtendedLengthPath(const std::wstring& path) {
  if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) return path;
  if (path.size() <= kMaxPath && IsFullPath(path)) return path;
  // The extended form takes every segment literally: it is made of the full path.
  const std::wstring full = FullPath(path);
  if (full.size() <= kMaxPath || StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) {
    return path;  // as it fits, or a device ("CON" resolves to "\\.\CON")
  }
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

namespace {

// A path as the chosen API takes it.
class SystemPath {
 public:
  SystemPath(const std::string& path, NameEncoding names)
      : narrow_(names == NameEncoding::kCodePage) {
    if (narrow_) {
      bytes_ = path;
    } else {
      wide_ = ExtendedLengthPath(Utf8ToWide(path));
    }
  }
  bool narrow() const { return narrow_; }
  bool fits() const {
    return narrow_ ? bytes_.size() <= kMaxPath : wide_.size() <= kMaxExtendedPath;
  }
  const char* a() const { return bytes_.c_str(); }
  const wchar_t* w() const { return wide_.c_str(); }

 private:
  bool narrow_;
  std::string bytes_;
  std::wstring wide_;
};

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

class Win32ReplacementFile final : public ReplacementFile {
 public:
  Win32ReplacementFile(HANDLE handle, SystemPath temp_path, SystemPath target)
      : handle_(handle), temp_path_(std::move(temp_path)), target_(std::move(target)) {}

  ~Win32ReplacementFile() override {
    if (committed_) return;
    handle_.Close();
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
    if (!handle_.Close()) return Fail(::GetLastError(), error);
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    const BOOL moved = temp_path_.narrow() ? ::MoveFileExA(temp_path_.a(), target_.a(), flags)
                                           : ::MoveFileExW(temp_path_.w(), target_.w(), flags);
    if (!moved) return Fail(::GetLastError(), error);
    committed_ = true;
    return true;
  }

 private:
  Handle handle_;
  SystemPath temp_path_;
  SystemPath target_;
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

class Win32FileSystem final : public FileSystem {
 public:
  explicit Win32FileSystem(NameEncoding names) : names_(names) {}

  std::optional<FolderListing> ListFolder(const std::string& path, const FolderIdSet& listed,
                                          IoError* error) override {
    return ListKept(
        path, [&listed](const FolderId& id) { return listed.count(id) == 0; }, error, nullptr);
  }

  std::optional<FolderListing> ListFolderOnce(
      const std::string& path, const std::function<bool(const FolderId&)>& first_time,
      IoError* error, const std::atomic<bool>* stop) override {
    return ListKept(path, first_time, error, stop);
  }

  std::optional<FolderId> ListFolderInto(const std::string& path,
                                         const std::function<bool(const FolderId&)>& first_time,
                                         const TakeEntry& take, IoError* error,
                                         const std::atomic<bool>* stop) override {
    return List(path, first_time, take, error, stop);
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
    const std::size_t folder_end = FolderEnd(target);
    const std::string folder = target.substr(0, folder_end);
    DWORD last_error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < 64 && last_error == ERROR_FILE_EXISTS; ++attempt) {
      const unsigned long tag =
          (::GetCurrentProcessId() * 2654435761UL + ::GetTickCount() + attempt * 40503UL) &
          0xFFFFFF;
      char name[16];
      std::snprintf(name, sizeof name, "~mst%06lx", tag);
      SystemPath temp_path(folder + name, names_);
      HANDLE handle =
          Open(temp_path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
      if (handle != INVALID_HANDLE_VALUE) {
        return std::make_unique<Win32ReplacementFile>(handle, std::move(temp_path),
                                                      std::move(target_path));
      }
      last_error = ::GetLastError();
    }
    return fail(last_error);
  }

 private:
  // Closes a folder listing however its reading ends.
  struct FindHandle {
    HANDLE handle;
    ~FindHandle() {
      if (handle != INVALID_HANDLE_VALUE) ::FindClose(handle);
    }
  };

  template <typename FirstTime>
  std::optional<FolderListing> ListKept(const std::string& path, const FirstTime& first_time,
                                        IoError* error, const std::atomic<bool>* stop) {
    std::vector<DirEntry> entries;
    std::optional<FolderId> id = List(
        path, first_time,
        [&entries](std::string_view name, bool is_folder) {
          entries.push_back({std::string(name), is_folder});
        },
        error, stop);
    if (!id) return std::nullopt;
    return FolderListing{*id, std::move(entries)};
  }

  // Hands each entry to `take` as it is read.
  template <typename FirstTime, typename Take>
  std::optional<FolderId> List(const std::string& path, const FirstTime& first_time,
                               const Take& take, IoError* error, const std::atomic<bool>* stop) {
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
    // The listing is opened before the folder is claimed: a folder whose attributes can be read
    // but not its entries must stay unclaimed, for another way to it to list it.
    const auto read = [&](HANDLE first, auto& data, auto find_next, auto name_of) {
      const FindHandle find{first};
      if (find.handle == INVALID_HANDLE_VALUE) {
        Fail(::GetLastError(), error);
        return false;
      }
      if (!first_time(id)) return true;  // reached again: not read twice
      // An error part way ends the listing like its end does; what was read so far stays.
      do {
        HandOver(take, name_of(data.cFileName), data.dwFileAttributes);
      } while (!stopped() && find_next(find.handle, &data));
      return true;
    };
    constexpr auto kInfo = FindExInfoBasic;
    constexpr auto kSearch = FindExSearchNameMatch;
    bool opened = false;
    if (pattern.narrow()) {
      WIN32_FIND_DATAA data;
      opened = read(::FindFirstFileExA(pattern.a(), kInfo, &data, kSearch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH),
                    data, ::FindNextFileA, [](const char* name) { return std::string(name); });
    } else {
      WIN32_FIND_DATAW data;
      opened = read(::FindFirstFileExW(pattern.w(), kInfo, &data, kSearch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH),
                    data, ::FindNextFileW, [](const wchar_t* name) { return WideToUtf8(name); });
    }
    if (!opened) return std::nullopt;
    return id;
  }

  // Where the folder part of a path ends: after its last '\', '/' or drive colon.
  std::size_t FolderEnd(const std::string& path) const {
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < path.size(); ++pos) {
      const char c = path[pos];
      if (c == '\\' || c == '/' || c == ':') end = pos + 1;
      // A code page's double-byte character may end in a byte that looks like '\'.
      if (names_ == NameEncoding::kCodePage && ::IsDBCSLeadByte(static_cast<BYTE>(c)) &&
          pos + 1 < path.size()) {
        ++pos;
      }
    }
    return end;
  }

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

  template <typename Take>
  static void HandOver(const Take& take, const std::string& name, DWORD attributes) {
    if (name == "." || name == "..") return;
    // A link to a folder is marked as a directory too.
    take(name, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  }

  NameEncoding names_;
};

}  // namespace

// The page is always held under a temporary name: Windows has no files without one.
std::unique_ptr<FileSystem> MakeNativeFileSystem(NameEncoding names, TemporaryFiles) {
  return std::make_unique<Win32FileSystem>(names);
}

}  // namespace brenfold::platform
