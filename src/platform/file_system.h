// The file system as the indexing core sees it. Abstract so that tests can put a fake
// listing order or a failing write beneath the core; each platform has one file that
// implements it (file_system_posix.cpp, file_system_win32.cpp).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace brenfold::platform {

// Identifies a folder on its file system (device and inode on POSIX, volume serial number
// and file index on Windows), so that a descent that loops through links can be recognised.
struct FolderId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FolderId&) const = default;
};

struct FolderIdHash {
  std::size_t operator()(const FolderId& id) const {
    return std::hash<std::uint64_t>()(id.inode ^ (id.device * 0x9E3779B97F4A7C15u));
  }
};

using FolderIdSet = std::unordered_set<FolderId, FolderIdHash>;

// One entry of a folder as its listing hands it over. What the system gives with the name
// comes along; what would cost a call of its own for each entry stays unknown (nullopt).
struct DirEntry {
  DirEntry() = default;
  // An entry whose name is its own, as most are.
  DirEntry(std::string entry_name, bool folder) : name(std::move(entry_name)), is_folder(folder) {}

  std::string name;        // native bytes, never "." or ".."
  bool is_folder = false;  // a link to a folder counts as a folder
  // False where `name` does not lead back to the entry: names held in a code page that
  // cannot spell the entry's own name (brenfold-legacy on Windows) get '?' or a look-alike
  // for it, which may name another entry. Such an entry is reached by `short_name`.
  bool name_is_own = true;
  // The entry's 8.3 short name where `name` is not its own; empty where its name is its
  // own, or where the volume keeps no short names: then nothing reaches it.
  std::string short_name;
  // When it was last written, in nanoseconds since 1970 UTC (Windows' find data has it).
  std::optional<std::int64_t> modified_ns;
  // Its size in bytes, for an entry that is no folder (Windows' find data has it; the
  // size of a link is the link's).
  std::optional<std::uint64_t> size;
  // Its identity within the folder's device (the inode POSIX listings give): with
  // FolderId::device it tells the entry apart, but for a mount point, whose inode is the
  // one below it.
  std::optional<std::uint64_t> file_id;
};

// The folder a listing holds open, as its claim sees it.
struct ListedFolder {
  static constexpr std::intptr_t kNoHandle = -1;
  FolderId id;
  // The open folder itself where the platform lists through one (a POSIX descriptor), valid
  // until the listing returns, for lookups relative to it; kNoHandle where it has none (a
  // Windows find handle opens nothing else).
  std::intptr_t handle = kNoHandle;
  // Where the platform can hold the folder open past its listing: a claim that sets it
  // keeps `handle` open once the listing has succeeded, for listings of its subfolders
  // without a walk of their paths (FileSystem::ListFolderIn); the caller closes it
  // (FileSystem::CloseFolder). A listing that fails closes it all the same.
  bool* keep = nullptr;
};

// Whether the caller takes the folder just opened: one it refuses is not read.
using ClaimFolder = std::function<bool(const ListedFolder& folder)>;
// Takes one entry as it is read; `entry` is valid for the call only.
using TakeEntry = std::function<void(const DirEntry& entry)>;

struct FolderListing {
  FolderId id;
  std::vector<DirEntry> entries;  // in the order the file system returns them
};

// A folder as the system resolves it: its absolute path with every link, "." and ".."
// followed, with no separator at its end but a root's ("/home/ann/docs", "/"; on Windows
// C:\docs, C:\ or \\server\share\docs), and its identity.
struct ResolvedFolder {
  std::string path;
  FolderId id;
};

enum class EntryKind { kFile, kFolder, kOther };

struct EntryInfo {
  EntryKind kind = EntryKind::kOther;
  std::uint64_t size = 0;
  // When it was last written, in nanoseconds since 1970 UTC; unknown where the system
  // does not say.
  std::optional<std::int64_t> modified_ns;
  // When its data or attributes last changed (POSIX st_ctim, Windows' ChangeTime) and which
  // file it is (device and inode; volume serial number and file index), where told.
  std::optional<std::int64_t> changed_ns;
  std::optional<FolderId> identity;
};

// How a failure is told, here and in what implements these classes: an operation that can
// fail returns its value, or nothing (nullopt, nullptr, false) when it fails; where the
// caller wants the system's wording, it passes an IoError that a failure fills (nullptr
// when it does not). Expected failures never throw.
struct IoError {
  enum class Kind {
    kOther,      // the entry is there but cannot be had (access denied, ...)
    kAbsent,     // no such entry, or a path through something that is no folder
    kTransient,  // the system was short of open files or memory, or the call was
                 // interrupted: it says nothing about the entry, and may pass
  };
  Kind kind = Kind::kOther;
  std::string reason;  // the system's wording, for those who show it
};

class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to `size` bytes; the count (0 at end of file), nothing on an error.
  virtual std::optional<std::size_t> Read(char* buffer, std::size_t size,
                                          IoError* error = nullptr) = 0;
};

// A new file that takes the place of an existing one only when it is committed.
class ReplacementFile {
 public:
  virtual ~ReplacementFile() = default;
  virtual bool Write(const char* data, std::size_t size, IoError* error) = 0;
  // Takes back all that was written after the first `size` bytes; writing goes on from
  // there.
  virtual bool TruncateTo(std::uint64_t size, IoError* error) = 0;
  // Flushes the file and moves it over the target in one step, and closes it.
  virtual bool Commit(IoError* error) = 0;
  // A file that was not committed is removed when destroyed; the target stays untouched.
};

// Looks entries up one after another, for one run of the page writer. The entries of one
// folder come together, so a platform may keep their folder open from one lookup to the
// next and spare the kernel a walk of the whole path each time (and open a subfolder of it
// by its name there). Nothing is kept beyond the probe's life, so a folder renamed between
// runs is never looked at through a stale handle.
class EntryProbe {
 public:
  virtual ~EntryProbe() = default;
  // Looks the entry up, following links; nothing when there is none or it cannot be looked
  // up (`error` tells which).
  virtual std::optional<EntryInfo> Stat(const std::string& path, IoError* error = nullptr) = 0;
  // The same with changed_ns and identity, where Stat() spares their cost (Windows opens the
  // entry for them).
  virtual std::optional<EntryInfo> StatIdentified(const std::string& path,
                                                  IoError* error = nullptr) {
    return Stat(path, error);
  }
  // Opens a path that Stat() has just found to be a regular file, for reading, without
  // ever blocking: anything else is never opened.
  virtual std::unique_ptr<ReadableFile> OpenKnownRegularFile(const std::string& path,
                                                             IoError* error = nullptr) = 0;
  // Looks the entry up and opens it for reading in one step where it is a regular file,
  // without ever blocking: `info` tells what it is, nothing when there is none or it cannot
  // be looked up (`error` tells which). An entry that is no regular file is not read and no
  // failure; a regular file that cannot be opened is one (`info` and `error` both filled).
  // By default Stat() then OpenKnownRegularFile(); a platform whose open tells what it
  // opened spares the lookup by name.
  virtual std::unique_ptr<ReadableFile> OpenEntry(const std::string& path,
                                                  std::optional<EntryInfo>& info,
                                                  IoError* error = nullptr);
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Lists a folder: once it is open, `claim` is asked, on the listing's thread, whether
  // the caller takes it (a scan on several threads reaches some folders by several ways);
  // then every entry but "." and ".." goes to `take` as it is read, none kept, so that a
  // folder of millions is never held twice and a caller can tell how far a listing has
  // come. The folder's identity; nothing when it cannot be listed (`error` tells why). An
  // error part way ends the listing with what was taken, unless it may pass
  // (IoError::Kind::kTransient): then the listing fails after some entries may have been
  // taken, to be tried again, which asks `claim` again. Once `stop` is set, the listing
  // ends between entries with what it has taken.
  virtual std::optional<FolderId> ListFolder(const std::string& path, const ClaimFolder& claim,
                                             const TakeEntry& take, IoError* error = nullptr,
                                             const std::atomic<bool>* stop = nullptr) = 0;

  // ListFolder() of the folder whose name in `path` begins at `name_at`, in `parent`, a
  // folder kept open since its listing (ListedFolder::keep): it is opened by its name there,
  // without a walk of the path (which still counts against the platform's limit on a whole
  // path, as everywhere). By default by its path.
  virtual std::optional<FolderId> ListFolderIn(std::intptr_t /*parent*/, std::size_t /*name_at*/,
                                               const std::string& path, const ClaimFolder& claim,
                                               const TakeEntry& take, IoError* error = nullptr,
                                               const std::atomic<bool>* stop = nullptr) {
    return ListFolder(path, claim, take, error, stop);
  }
  // Closes a folder that a listing kept open.
  virtual void CloseFolder(std::intptr_t /*folder*/) {}

  // Lookups of entries by path (see EntryProbe).
  virtual std::unique_ptr<EntryProbe> StartProbe() = 0;

  // The folder that `path` names, as the system resolves it; nothing when it is no folder
  // or cannot be resolved.
  virtual std::optional<ResolvedFolder> ResolveFolder(const std::string& path) = 0;

  // How many more files the process may hold open at once: a run keeps its threads and
  // the folders it keeps open within it. A listing holds one, a probe two (its folder and a
  // file it reads).
  virtual std::size_t OpenFilesToSpare() { return SIZE_MAX; }

  // Starts a file that will replace `target` (which may not exist yet) when committed.
  // Fails when the folder is missing, when `target` is a folder or a read-only file.
  virtual std::unique_ptr<ReplacementFile> StartReplacement(const std::string& target,
                                                            IoError* error) = 0;
};

// How a page is held until it is committed: as a file without a name where the file system
// has them, so that nothing is left behind however the program ends, or always under a
// hidden temporary name, as on file systems without them (for tests of that way).
enum class TemporaryFiles { kUnnamedWherePossible, kNamed };

// How names and paths are held: UTF-8, or bytes of the narrow code page (brenfold-legacy).
// POSIX takes both as the bytes they are; Windows uses its wide API for the one and its
// ANSI API for the other.
enum class NameEncoding { kUtf8, kCodePage };

// The platform's own file system. Windows always holds the page under a temporary name.
std::unique_ptr<FileSystem> MakeNativeFileSystem(
    NameEncoding names = NameEncoding::kUtf8,
    TemporaryFiles temporary_files = TemporaryFiles::kUnnamedWherePossible);
inline std::unique_ptr<FileSystem> MakeNativeFileSystem(TemporaryFiles temporary_files) {
  return MakeNativeFileSystem(NameEncoding::kUtf8, temporary_files);
}

// A folder's entries held at once, for a folder of a few (the choosers' lists): nothing
// when it cannot be listed, only its identity when `listed` holds that already.
std::optional<FolderListing> ListWholeFolder(FileSystem& file_system, const std::string& path,
                                             const FolderIdSet& listed = {},
                                             IoError* error = nullptr);

}  // namespace brenfold::platform
