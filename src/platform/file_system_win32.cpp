// The file system on Windows: the wide API for brenfold's UTF-8 names, the ANSI API for
// brenfold-legacy's code page bytes.
#include <windows.h>

#include <cstddef>
#include <string>
#include <utility>

#include "platform/file_handle_win32.h"
#include "platform/file_system.h"
#include "platform/replacement_file_win32.h"
#include "platform/system_path_win32.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

namespace {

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

std::int64_t NanosecondsSince1970(const FILETIME& time) {
  // FILETIME counts 100 ns from 1601; 1970 is 11,644,473,600 seconds later.
  constexpr std::int64_t kTicksTo1970 = 116444736000000000;
  const auto ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return (ticks - kTicksTo1970) * 100;
}

std::optional<EntryInfo> InfoOf(const WIN32_FILE_ATTRIBUTE_DATA& data) {
  const std::uint64_t size =
      (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  const std::int64_t modified = NanosecondsSince1970(data.ftLastWriteTime);
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return EntryInfo{EntryKind::kFolder, 0, modified, {}, {}};
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
    return EntryInfo{EntryKind::kOther, 0, modified, {}, {}};
  return EntryInfo{EntryKind::kFile, size, modified, {}, {}};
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

  // The entry opened for its attributes alone, which never keeps another from writing it.
  std::optional<EntryInfo> StatIdentified(const std::string& path, IoError* error) override {
    std::optional<EntryInfo> info = Stat(path, error);
    if (!info) return info;
    Handle handle(Open(SystemPath(path, names_), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS));
    BY_HANDLE_FILE_INFORMATION file{};
    FILE_BASIC_INFO basic{};
    if (handle.valid() && ::GetFileInformationByHandle(handle.get(), &file) &&
        ::GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof basic)) {
      const auto ticks = static_cast<std::uint64_t>(basic.ChangeTime.QuadPart);
      info->changed_ns = NanosecondsSince1970(
          FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)});
      info->identity =
          FolderId{file.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) | file.nFileIndexLow};
    }
    return info;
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
  entry.modified_ns = NanosecondsSince1970(data.ftLastWriteTime);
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
    return StartWin32Replacement(target, names_, error);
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
