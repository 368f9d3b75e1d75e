#include <windows.h>
// after windows.h
#include <shlobj.h>

#include <string>

#include "platform/chooser_roots.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

namespace {

// The wide API for UTF-8 names, the ANSI one for code page bytes, which pass as they are.
class NativeChooserFolders final : public ChooserFolders {
 public:
  explicit NativeChooserFolders(NameEncoding names)
      : narrow_(names == NameEncoding::kCodePage), file_system_(MakeNativeFileSystem(names)) {}

  std::string CurrentDirectory() override {
    if (narrow_) {
      std::string folder(MAX_PATH, '\0');
      DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
      if (length >= folder.size()) {
        folder.resize(length);
        length = ::GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
      }
      folder.resize(length < folder.size() ? length : 0);
      return folder;
    }
    std::wstring folder(MAX_PATH, L'\0');
    DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    if (length >= folder.size()) {
      folder.resize(length);
      length = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    }
    folder.resize(length < folder.size() ? length : 0);
    return WideToUtf8(folder);
  }

  bool ChangeDirectory(const std::string& folder) override {
    return narrow_ ? ::SetCurrentDirectoryA(folder.c_str())
                   : ::SetCurrentDirectoryW(Utf8ToWide(folder).c_str());
  }

  bool IsFolder(const std::string& path) override {
    const DWORD attributes = narrow_ ? ::GetFileAttributesA(path.c_str())
                                     : ::GetFileAttributesW(Utf8ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  // A folder in which the system finds nothing, not even "." and ".." (an empty drive's
  // root), lists as empty.
  std::optional<std::vector<DirEntry>> List(const std::string& folder) override {
    IoError error;
    std::optional<FolderListing> listing = ListWholeFolder(*file_system_, folder, {}, &error);
    if (!listing) {
      if (error.kind == IoError::Kind::kAbsent && IsFolder(folder)) return std::vector<DirEntry>();
      return std::nullopt;
    }
    return std::move(listing->entries);
  }

  // SHCreateDirectoryEx takes full paths only: a relative one is made whole against the
  // current directory first. No window: a failure shows no box of its own.
  bool CreateFolders(const std::string& path, IoError* error) override {
    DWORD code = ERROR_SUCCESS;
    if (narrow_) {
      std::string full(MAX_PATH, '\0');
      const DWORD length =
          ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
      if (length > 0 && length < full.size()) {
        full.resize(length);
        code = static_cast<DWORD>(::SHCreateDirectoryExA(nullptr, full.c_str(), nullptr));
      } else {
        code = length == 0 ? ::GetLastError() : ERROR_FILENAME_EXCED_RANGE;
      }
    } else {
      std::wstring full(MAX_PATH, L'\0');
      const DWORD length = ::GetFullPathNameW(
          Utf8ToWide(path).c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
      if (length > 0 && length < full.size()) {
        full.resize(length);
        code = static_cast<DWORD>(::SHCreateDirectoryExW(nullptr, full.c_str(), nullptr));
      } else {
        code = length == 0 ? ::GetLastError() : ERROR_FILENAME_EXCED_RANGE;
      }
    }
    if (code == ERROR_SUCCESS) return true;
    if ((code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) && IsFolder(path)) return true;
    if (error != nullptr) {
      error->kind = code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND
                        ? IoError::Kind::kAbsent
                        : IoError::Kind::kOther;
      error->reason = SystemErrorText(code);
    }
    return false;
  }

 private:
  bool narrow_;
  std::unique_ptr<FileSystem> file_system_;
};

}  // namespace

std::unique_ptr<ChooserFolders> MakeNativeChooserFolders(NameEncoding names) {
  return std::make_unique<NativeChooserFolders>(names);
}

std::vector<std::string> ChooserRoots() {
  std::vector<std::string> roots;
  wchar_t drives[4 * 26 + 1] = {};
  const DWORD length = ::GetLogicalDriveStringsW(static_cast<DWORD>(std::size(drives)), drives);
  if (length == 0 || length > std::size(drives)) return roots;
  // "C:\", "D:\", ... each ended by a NUL; a letter whose root the system cannot find (a
  // substitute for a folder that is gone) is none.
  for (const wchar_t* drive = drives; *drive != L'\0'; drive += wcslen(drive) + 1) {
    if (::GetDriveTypeW(drive) > DRIVE_NO_ROOT_DIR) roots.push_back(WideToUtf8(drive));
  }
  return roots;
}

}  // namespace brenfold::platform
