// A file system held in memory, for what a real one cannot be made to do on demand: a
// chosen listing order, a read or a write that fails, counting what is read. Once set up,
// several threads may list, look up and read at once.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/chooser_roots.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"

namespace brenfold::testing {

class FakeFileSystem final : public platform::FileSystem {
 public:
  // Paths spelt by `rules`: "/t/a.txt" by default, "\\t\\a.txt" by the Windows rules,
  // whose lead bytes keep a double-byte character whole.
  explicit FakeFileSystem(const platform::PathRules& rules = platform::kPosixPathRules)
      : rules_(rules) {}

  // Adds a file or folder at an absolute path such as "/t/a.txt", with its parent folders;
  // entries are listed in the order they were added.
  void AddFile(const std::string& path, std::string content = {});
  // Reads of this one file fail once this many of its bytes have been read.
  void FailReadsAfter(const std::string& path, long bytes);
  void AddFolder(const std::string& path);
  // When the entry at `path` was last written, which a look-up then tells.
  void SetModified(const std::string& path, std::int64_t nanoseconds_since_1970);
  // A folder that cannot be listed ("Permission denied").
  void AddUnreadableFolder(const std::string& path);
  // A file that can be looked up but not opened ("Permission denied").
  void AddUnreadableFile(const std::string& path, std::string content = {});
  // Opens of an entry added before (listing a folder, looking an entry up, opening a
  // file) fail as when the process is out of open files (EMFILE): after the first `after`
  // of them, `times` times, or always for -1.
  void FailOpens(const std::string& path, int times, int after = 0);
  // A link to a folder: it lists as a folder and leads to `target`, whose identity it shares.
  void AddFolderLink(const std::string& path, const std::string& target);
  // Lists the entry added at `path` as `listed_name`, a name that is not its own (as a code
  // page that cannot spell its name gives it), with its own name as the short name that
  // reaches it, or with none (a volume without short names).
  void ListWithNameNotItsOwn(const std::string& path, std::string listed_name,
                             bool with_short_name = true);
  // Gives a folder the identity of another one (a bind mount) or the same inode on another
  // device; folders get identities of their own otherwise.
  void SetFolderId(const std::string& path, platform::FolderId id);

  // Hands each entry over as it reads it, as the native file systems do.
  std::optional<platform::FolderId> ListFolder(const std::string& path,
                                               const platform::ClaimFolder& claim,
                                               const platform::TakeEntry& take,
                                               platform::IoError* error = nullptr,
                                               const std::atomic<bool>* stop = nullptr) override;
  std::unique_ptr<platform::EntryProbe> StartProbe() override;
  // Follows links and takes "." and ".." component by component, as a system does. Paths
  // with "." or ".." in them are looked up that way everywhere.
  std::optional<platform::ResolvedFolder> ResolveFolder(const std::string& path) override;
  std::size_t OpenFilesToSpare() override { return open_files_to_spare; }
  // What a probe finds.
  std::optional<platform::EntryInfo> Stat(const std::string& path,
                                          platform::IoError* error = nullptr);
  std::unique_ptr<platform::ReadableFile> OpenRegularFile(const std::string& path,
                                                          platform::IoError* error = nullptr);
  std::unique_ptr<platform::ReplacementFile> StartReplacement(const std::string& target,
                                                              platform::IoError* error) override;

  // Called before each listing, on the listing's thread: a test's way to make a run last or
  // to act while it goes on.
  std::function<void(const std::string& path)> before_listing;
  // Each listing and lookup takes at least this long, as on a cold disk (0: no wait).
  std::chrono::microseconds request_time{0};
  // The most of those slow requests under way at once.
  int most_requests_at_once = 0;

  // Longer paths cannot be listed, looked up or opened, as on a platform's path limit.
  std::size_t longest_path = SIZE_MAX;
  // Reads fail once this many bytes have been read from a file (-1: never).
  long fail_reads_after = -1;
  // Writes fail once this many bytes have been written to the page (-1: never).
  long fail_writes_after = -1;
  // The first open of every path fails as when the process is out of open files.
  bool fail_first_opens = false;
  std::size_t open_files_to_spare = SIZE_MAX;
  long bytes_read = 0;
  long folders_read = 0;          // listings that read a folder's entries
  std::size_t largest_write = 0;  // bytes of the largest write to a page
  long truncations = 0;           // of a page, to take back what was written
  // page path -> content; a committed page is a file of the tree too
  std::map<std::string, std::string> committed;

  // Guards the counts above while threads read and list.
  std::mutex counts_mutex;

 private:
  struct Node {
    bool is_folder = false;
    bool unreadable = false;
    int failing_opens = 0;  // -1: always
    int opens_before_failing = 0;
    std::string link_target;  // for links to folders
    std::string content;
    std::optional<std::int64_t> modified_ns;
    std::string listed_name;  // when not its name: what a listing gives for it
    bool with_short_name = true;
    long fail_reads_after = -1;
    std::vector<std::string> children;  // names in listing order
    platform::FolderId id;
  };
  void TakeRequestTime();
  int requests_at_once_ = 0;  // guarded by counts_mutex
  std::string Normalize(const std::string& path) const;
  std::string ParentOf(const std::string& path) const;
  std::size_t LastSeparator(const std::string& path) const;
  std::string Resolve(const std::string& path) const;
  // A path with "." or ".." in it, taken a component at a time after the links before it.
  bool HasDots(const std::string& path) const;
  std::string Canonical(const std::string& path) const;
  Node* Find(const std::string& path);
  // Whether this open fails for want of open files; fills `error` when it does.
  bool OutOfOpenFiles(const std::string& path, platform::IoError* error);
  // Whether a request for `path` fails before its node is looked up, its name too long or
  // for want of open files; fills `error` when it does.
  bool FailsBeforeLookup(const std::string& path, platform::IoError* error);
  Node& Ensure(const std::string& path, bool is_folder);

  platform::PathRules rules_;
  std::unordered_map<std::string, Node> nodes_;
  std::uint64_t next_inode_ = 1;
  bool has_links_ = false;  // spares the walk along a path in trees without links
  bool has_failing_opens_ = false;
  std::unordered_map<std::string, int> opens_;  // by path, while fail_first_opens
};

// The folder chooser's work on a fake file system, with a current directory of its own
// (an absolute folder of `files`): relative paths are taken against it.
class FakeChooserFolders final : public platform::ChooserFolders {
 public:
  FakeChooserFolders(FakeFileSystem& files, std::string current_directory,
                     const platform::PathRules& rules = platform::kPosixPathRules)
      : files_(files), current_directory_(std::move(current_directory)), rules_(rules) {}

  std::string CurrentDirectory() override { return current_directory_; }
  bool ChangeDirectory(const std::string& folder) override;
  bool IsFolder(const std::string& path) override;
  std::optional<std::vector<platform::DirEntry>> List(const std::string& folder) override;
  // Makes what is missing one folder after another, "." and ".." taken by their spelling
  // first (as Windows takes them); a folder in
  // `unwritable` takes no new one ("Permission denied"); a file on the way is no folder
  // ("Not a directory"), nor one at its end ("File exists").
  bool CreateFolders(const std::string& path, platform::IoError* error) override;

  std::set<std::string> unwritable;
  std::vector<std::string> created;  // folders made, in order

 private:
  std::string Absolute(const std::string& path) const;

  FakeFileSystem& files_;
  std::string current_directory_;
  platform::PathRules rules_;
};

}  // namespace brenfold::testing
