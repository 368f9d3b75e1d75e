/*
 * Keeps a tree of files and folders in one map from normalized absolute path to node, and serves
 * listings, look-ups, reads and page writes from it, failing where a test has asked for it. Each
 * folder node holds its children's names, and a child is found by joining folder and name and
 * looking that path up again, through any links. Readers, replacements and probes keep a reference
 * to the file system that made them and so must not outlive it. The mutex covers counts and
 * failure countdowns but not the tree, so the tree has to be set up before several threads use it.
 * The chooser's folders build on the same tree, turning relative paths into absolute ones first.
 */
#include "support/fake_file_system.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace brenfold::testing {

namespace {

// Holds its own copy of the content and of the failure limit from the moment of opening, so a
// later change to the file does not reach a reader already open.
class FakeReadable final : public platform::ReadableFile {
 public:
  FakeReadable(const std::string& content, long fail_after, FakeFileSystem& owner)
      : content_(content), fail_after_(fail_after), owner_(owner) {}
  // The limits are tested before the copy, so a read that crosses one still succeeds in full and
  // the next one fails. With a limit of 5 on a file of 10 bytes, a read of 8 returns 8 bytes and
  // the following read fails.
  std::optional<std::size_t> Read(char* buffer, std::size_t size,
                                  platform::IoError* error) override {
    const std::lock_guard lock(owner_.counts_mutex);
    // The first limit is compared with the bytes read from the whole file system, the second with
    // this reader's own position. A limit of 0 fails the very first read; a limit beyond the
    // file's size is never reached.
    if ((owner_.fail_reads_after >= 0 && owner_.bytes_read >= owner_.fail_reads_after) ||
        (fail_after_ >= 0 && pos_ >= static_cast<std::size_t>(fail_after_))) {
      if (error != nullptr) *error = {platform::IoError::Kind::kOther, "Input/output error"};
      return std::nullopt;
    }
    // The count is capped at what is left, so pos_ cannot pass the end and the subtraction cannot
    // wrap; at the end of the file the read returns 0, which is not an error.
    const std::size_t count = std::min(size, content_.size() - pos_);
    std::memcpy(buffer, content_.data() + pos_, count);
    pos_ += count;
    owner_.bytes_read += static_cast<long>(count);
    return count;
  }

 private:
  std::string content_;
  std::size_t pos_ = 0;
  long fail_after_;
  FakeFileSystem& owner_;
};

// Gathers the page in memory. The tree stays untouched until Commit, so a replacement dropped
// before that leaves an earlier file at the target as it was.
class FakeReplacement final : public platform::ReplacementFile {
 public:
  FakeReplacement(std::string target, FakeFileSystem& owner)
      : target_(std::move(target)), owner_(owner) {}
  bool Write(const char* data, std::size_t size, platform::IoError* error) override {
    // Unlike a read, a write that would cross the limit is refused whole. With a limit of 10 and 8
    // bytes held, a write of 3 fails and leaves the 8, while a write of 2 succeeds. The limit is
    // on the bytes held now, so truncating makes room again.
    if (owner_.fail_writes_after >= 0 &&
        content_.size() + size > static_cast<std::size_t>(owner_.fail_writes_after)) {
      if (error != nullptr) error->reason = "No space left on device";
      return false;
    }
    content_.append(data, size);
    owner_.largest_write = std::max(owner_.largest_write, size);
    return true;
  }
  bool TruncateTo(std::uint64_t size, platform::IoError* /*error*/) override {
    content_.resize(size);
    ++owner_.truncations;
    return true;
  }
  // The page takes its place in the tree, where later listings and reads find it.
  bool Commit(platform::IoError* /*error*/) override {
    // A second commit to the same target replaces the first in both places, and the file keeps its
    // identity and its place in the folder's listing.
    owner_.committed[target_] = content_;
    owner_.AddFile(target_, content_);
    return true;
  }

 private:
  std::string target_;
  std::string content_;
  FakeFileSystem& owner_;
};

// Has no state of its own: whichever probe a thread uses, the requests draw on the same counts and
// failure countdowns of the owner.
class FakeProbe final : public platform::EntryProbe {
 public:
  explicit FakeProbe(FakeFileSystem& owner) : owner_(owner) {}
  std::optional<platform::EntryInfo> Stat(const std::string& path,
                                          platform::IoError* error) override {
    return owner_.Stat(path, error);
  }
  std::unique_ptr<platform::ReadableFile> OpenKnownRegularFile(const std::string& path,
                                                               platform::IoError* error) override {
    return owner_.OpenRegularFile(path, error);
  }

 private:
  FakeFileSystem& owner_;
};

}  // namespace

// "/t//a/" -> "/t/a"; the root stays "/". Separators are found character by character.
std::string FakeFileSystem::Normalize(const std::string& path) const {
  const char separator = rules_.separator;
  // Most paths are normal already but for a trailing separator, and deep trees make them
  // long.
  if (!rules_.has_lead_bytes && path.size() > 1 &&
      path.find(std::string(2, separator)) == std::string::npos) {
    // Without lead bytes or doubled separators, one trailing separator is all that can be left to
    // remove. The root is a single character and takes the loop below instead.
    return path.back() == separator ? path.substr(0, path.size() - 1) : path;
  }
  std::string result;
  bool after_separator = false;
  for (std::size_t pos = 0; pos < path.size(); ++pos) {
    const char c = path[pos];
    // Both bytes of a double-byte character are copied together, because the second may have the
    // separator's value, as 0x5C can in code page 932. Clearing the flag keeps such a byte from
    // being dropped at the end as a trailing separator.
    if (rules_.lead_bytes[static_cast<unsigned char>(c)] && pos + 1 < path.size()) {
      result.append(path, pos++, 2);
      after_separator = false;
      continue;
    }
    if (c == separator && after_separator) continue;
    result += c;
    after_separator = c == separator;
  }
  if (result.size() > 1 && after_separator) result.pop_back();
  // An empty path comes out as the root.
  return result.empty() ? std::string(1, separator) : result;
}

// Scans from the front, since a byte seen from the end does not tell whether it is a separator or
// the second half of a double-byte character.
std::size_t FakeFileSystem::LastSeparator(const std::string& path) const {
  std::size_t last = std::string::npos;
  for (std::size_t pos = 0; pos < path.size(); ++pos) {
    if (rules_.lead_bytes[static_cast<unsigned char>(path[pos])] && pos + 1 < path.size()) {
      ++pos;
    } else if (path[pos] == rules_.separator) {
      last = pos;
    }
  }
  return last;
}

// "/t/a.txt" gives "/t" and "/a.txt" gives "/". A path without a separator, such as a drive "C:",
// comes back whole, so callers that climb must stop there themselves.
std::string FakeFileSystem::ParentOf(const std::string& path) const {
  const std::size_t separator = LastSeparator(path);
  return separator == 0 ? std::string(1, rules_.separator) : path.substr(0, separator);
}

std::unique_ptr<platform::EntryProbe> FakeFileSystem::StartProbe() {
  return std::make_unique<FakeProbe>(*this);
}

// Finds or makes the node at a path, parents first: "/t/a.txt" in an empty tree makes "/", "/t"
// and the file with inodes 1, 2 and 3. An existing node is returned as it is, whatever is_folder
// says, so its kind never changes. Links are not followed here, so entries below a link have to be
// added under its target to be found.
FakeFileSystem::Node& FakeFileSystem::Ensure(const std::string& raw_path, bool is_folder) {
  const std::string path = Normalize(raw_path);
  auto found = nodes_.find(path);
  if (found != nodes_.end()) return found->second;
  // A root ("/", "\\", a drive "C:") has no parent.
  if (path != std::string(1, rules_.separator) && LastSeparator(path) != std::string::npos) {
    Node& parent = Ensure(ParentOf(path), true);
    // Reached just when the node is new, so a name is listed once however often its path is added.
    parent.children.push_back(path.substr(LastSeparator(path) + 1));
  }
  Node& node = nodes_[path];
  node.is_folder = is_folder;
  node.id = {1, next_inode_++};
  return node;
}

void FakeFileSystem::AddFile(const std::string& path, std::string content) {
  Ensure(path, false).content = std::move(content);
}

// Makes an empty file if there is none. The limit is copied when the file is opened, so it must be
// set before that.
void FakeFileSystem::FailReadsAfter(const std::string& path, long bytes) {
  Ensure(path, false).fail_reads_after = bytes;
}

void FakeFileSystem::AddFolder(const std::string& path) {
  Ensure(path, true);
}

// Goes through Find, so dating a link dates the folder it leads to. A path with no entry throws
// instead of creating one.
void FakeFileSystem::SetModified(const std::string& path, std::int64_t nanoseconds_since_1970) {
  Node* node = Find(path);
  if (node == nullptr) throw std::logic_error("no entry to date: " + path);
  node->modified_ns = nanoseconds_since_1970;
}

void FakeFileSystem::AddUnreadableFolder(const std::string& path) {
  Ensure(path, true).unreadable = true;
}

// Changes just what a listing reports. The node stays under its own name, which is therefore still
// the one that opens it.
void FakeFileSystem::ListWithNameNotItsOwn(const std::string& path, std::string listed_name,
                                           bool with_short_name) {
  Node* node = Find(path);
  if (node == nullptr) throw std::logic_error("no entry to list otherwise: " + path);
  node->listed_name = std::move(listed_name);
  node->with_short_name = with_short_name;
}

void FakeFileSystem::AddUnreadableFile(const std::string& path, std::string content) {
  Node& node = Ensure(path, false);
  node.content = std::move(content);
  node.unreadable = true;
}

// A path not added before becomes a file here, so a folder that is to fail must be added first.
void FakeFileSystem::FailOpens(const std::string& path, int times, int after) {
  Node& node = Ensure(path, false);
  node.failing_opens = times;
  node.opens_before_failing = after;
  has_failing_opens_ = true;
}

// With times 2 and after 1, the first open passes, the second and third fail and the fourth
// passes. The path is taken as spelt, without following links, so a failure set on a link does not
// strike opens through its target. Takes counts_mutex, which is not recursive, so callers must not
// hold it.
bool FakeFileSystem::OutOfOpenFiles(const std::string& path, platform::IoError* error) {
  bool fails = false;
  {
    const std::lock_guard lock(counts_mutex);
    fails = fail_first_opens && ++opens_[Normalize(path)] == 1;
    if (!fails && has_failing_opens_) {
      auto found = nodes_.find(Normalize(path));
      if (found != nodes_.end() && found->second.failing_opens != 0) {
        Node& node = found->second;
        if (node.opens_before_failing > 0) {
          --node.opens_before_failing;
        } else {
          // A count of -1 is never lowered and so never runs out.
          if (node.failing_opens > 0) --node.failing_opens;
          fails = true;
        }
      }
    }
  }
  if (fails && error != nullptr) {
    *error = {platform::IoError::Kind::kTransient, "Too many open files"};
  }
  return fails;
}

// The target need not exist yet, since it is looked up at each use; until it does, the link is
// reported as absent.
void FakeFileSystem::AddFolderLink(const std::string& path, const std::string& target) {
  Node& node = Ensure(path, true);
  node.link_target = Normalize(target);
  has_links_ = true;
}

void FakeFileSystem::SetFolderId(const std::string& path, platform::FolderId id) {
  Ensure(path, true).id = id;
}

// Replaces the first link found along the path and starts over, as the target may itself pass
// through links. With "/t/l" leading to "/u", "/t/l/a" has no link at "/t", has one at "/t/l", and
// becomes "/u/a". The bound on hops ends the walk when links lead to each other.
std::string FakeFileSystem::Resolve(const std::string& raw_path) const {
  std::string path = Normalize(raw_path);
  if (!has_links_) return path;
  // Follow links component by component, a bounded number of times.
  for (int hops = 0; hops < 64; ++hops) {
    bool changed = false;
    for (std::size_t end = 1; end <= path.size(); ++end) {
      if (end != path.size() && path[end] != rules_.separator) continue;
      auto node = nodes_.find(path.substr(0, end));
      if (node != nodes_.end() && !node->second.link_target.empty()) {
        path = Normalize(node->second.link_target + path.substr(end));
        changed = true;
        break;
      }
    }
    if (!changed) return path;
  }
  return path;
}

// Returns null when nothing is there. The pointer stays good while other entries are added, as an
// unordered_map does not move its elements and none is erased here.
FakeFileSystem::Node* FakeFileSystem::Find(const std::string& path) {
  auto found = nodes_.find(HasDots(path) ? Canonical(path) : Resolve(path));
  return found == nodes_.end() ? nullptr : &found->second;
}

namespace {

void Fail(platform::IoError* error, platform::IoError::Kind kind, const char* reason) {
  if (error != nullptr) *error = {kind, reason};
}

constexpr auto kAbsent = platform::IoError::Kind::kAbsent;
constexpr auto kOther = platform::IoError::Kind::kOther;

}  // namespace

// Length is tested first, on the path as given, so a path that is too long does not use up one of
// the failures set by FailOpens.
bool FakeFileSystem::FailsBeforeLookup(const std::string& path, platform::IoError* error) {
  if (path.size() > longest_path) {
    Fail(error, kOther, "File name too long");
    return true;
  }
  return OutOfOpenFiles(path, error);
}

// The mutex is released during the wait; held throughout, it would let requests through one at a
// time and the largest count could never pass 1. Without a request time nothing is counted.
void FakeFileSystem::TakeRequestTime() {
  if (request_time.count() == 0) return;
  {
    const std::lock_guard lock(counts_mutex);
    most_requests_at_once = std::max(most_requests_at_once, ++requests_at_once_);
  }
  // Some platforms' sleeps round down to whole milliseconds.
  const auto end = std::chrono::steady_clock::now() + request_time;
  for (auto now = std::chrono::steady_clock::now(); now < end;
       now = std::chrono::steady_clock::now()) {
    std::this_thread::sleep_for(end - now);
  }
  const std::lock_guard lock(counts_mutex);
  --requests_at_once_;
}

std::optional<platform::FolderId> FakeFileSystem::ListFolder(const std::string& path,
                                                             const platform::ClaimFolder& claim,
                                                             const platform::TakeEntry& take,
                                                             platform::IoError* error,
                                                             const std::atomic<bool>* stop) {
  // Runs with no lock held and before any check, so it is called for listings that then fail as
  // well, and what it changes in the tree is seen by this listing.
  if (before_listing) before_listing(path);
  TakeRequestTime();
  if (FailsBeforeLookup(path, error)) return std::nullopt;
  Node* node = Find(path);
  if (node == nullptr || !node->is_folder) {
    Fail(error, kAbsent, node == nullptr ? "No such file or directory" : "Not a directory");
    return std::nullopt;
  }
  if (node->unreadable) {
    Fail(error, kOther, "Permission denied");
    return std::nullopt;
  }
  // A refused claim is not a failure: the identity is returned, but no entry is handed over and
  // the folder does not count as read.
  if (!claim(platform::ListedFolder{node->id})) return node->id;
  {
    const std::lock_guard lock(counts_mutex);
    ++folders_read;
  }
  const std::string base = Normalize(path);
  const std::string root(1, rules_.separator);
  for (const std::string& name : node->children) {
    // A stopped listing still returns the folder's identity, with the entries handed over so far.
    if (stop != nullptr && stop->load()) break;
    // The root already is a separator, so it is left out of the join to avoid "//a". Find follows
    // links, so a link is listed as a folder if its target is one, and as no folder if the target
    // is missing.
    const Node* child = Find((base == root ? "" : base) + root + name);
    platform::DirEntry entry(name, child != nullptr && child->is_folder);
    if (child != nullptr && !child->listed_name.empty()) {
      entry.name = child->listed_name;
      entry.name_is_own = false;
      if (child->with_short_name) entry.short_name = name;
    }
    take(entry);
  }
  return node->id;
}

// Looks for a separator followed by one or two dots that end the component. The distance from
// separator to the first other character is 2 for "/.", 3 for "/.." and 4 for "/...", which is an
// ordinary name; "/.git" fails on the character after the dot.
bool FakeFileSystem::HasDots(const std::string& path) const {
  for (std::size_t dot = path.find(rules_.separator + std::string(".")); dot != std::string::npos;
       dot = path.find(rules_.separator + std::string("."), dot + 1)) {
    const std::size_t after = std::min(path.find_first_not_of('.', dot + 1), path.size());
    if (after - dot <= 3 && (after == path.size() || path[after] == rules_.separator)) return true;
  }
  return false;
}

// Builds the path up component by component, an empty result standing for the root. Doubled
// separators give empty names, which are skipped.
std::string FakeFileSystem::Canonical(const std::string& path) const {
  const std::string root(1, rules_.separator);
  std::string resolved;
  std::size_t start = 0;
  // The first component of a Windows path is its drive ("C:").
  if (!path.empty() && path[0] != rules_.separator) {
    start = std::min(path.find(rules_.separator), path.size());
    resolved = path.substr(0, start);
  }
  while (start < path.size()) {
    std::size_t end = start + 1;
    while (end < path.size() && path[end] != rules_.separator) {
      end +=
          rules_.lead_bytes[static_cast<unsigned char>(path[end])] && end + 1 < path.size() ? 2 : 1;
    }
    const std::string name = path.substr(start + 1, end - start - 1);
    start = end;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // Links are followed before going up, so with "/t/l" leading to "/u/v", "/t/l/.." is "/u"
      // and not "/t". At the root the result stays empty and at a drive it stays the drive, so
      // ".." cannot climb further.
      const std::string here = Resolve(resolved.empty() ? root : resolved);
      const std::size_t separator = LastSeparator(here);
      resolved = separator == std::string::npos ? here : here.substr(0, separator);
      continue;
    }
    resolved += root + name;
  }
  return Resolve(resolved.empty() ? root : resolved);
}

// Does not pass through FailsBeforeLookup, so it neither meets nor uses up failures for want of
// open files. The node is looked up before the separators below are added, because the tree's keys
// do not have them.
std::optional<platform::ResolvedFolder> FakeFileSystem::ResolveFolder(const std::string& path) {
  if (path.size() > longest_path) return std::nullopt;
  std::string resolved = Canonical(path);
  auto node = nodes_.find(resolved);
  if (node == nodes_.end() || !node->second.is_folder) return std::nullopt;
  const std::string root(1, rules_.separator);
  if (resolved.find(rules_.separator) == std::string::npos) resolved += root;  // a drive's root
  // The tree holds a share (\\server\share) with one leading separator.
  if (rules_.separator == '\\' && path.starts_with("\\\\")) resolved.insert(0, root);
  return platform::ResolvedFolder{resolved, node->second.id};
}

std::optional<platform::EntryInfo> FakeFileSystem::Stat(const std::string& path,
                                                        platform::IoError* error) {
  TakeRequestTime();
  if (FailsBeforeLookup(path, error)) return std::nullopt;
  Node* node = Find(path);
  if (node == nullptr) {
    Fail(error, kAbsent, "No such file or directory");
    return std::nullopt;
  }
  // The unreadable flag is not consulted here, so an entry that cannot be listed or opened can
  // still be looked up.
  if (node->is_folder) {
    return platform::EntryInfo{platform::EntryKind::kFolder, 4096, node->modified_ns, {}, {}};
  }
  return platform::EntryInfo{
      platform::EntryKind::kFile, node->content.size(), node->modified_ns, {}, {}};
}

// A folder is reported as absent, like a missing file. Opening takes no request time, unlike
// listing and looking up.
std::unique_ptr<platform::ReadableFile> FakeFileSystem::OpenRegularFile(const std::string& path,
                                                                        platform::IoError* error) {
  if (FailsBeforeLookup(path, error)) return nullptr;
  Node* node = Find(path);
  if (node == nullptr || node->is_folder) {
    Fail(error, kAbsent, "No such file or directory");
    return nullptr;
  }
  if (node->unreadable) {
    Fail(error, kOther, "Permission denied");
    return nullptr;
  }
  return std::make_unique<FakeReadable>(node->content, node->fail_reads_after, *this);
}

// The parent folder must exist already; it is not made here. An error sets the reason alone and
// leaves the kind as the caller had it.
std::unique_ptr<platform::ReplacementFile> FakeFileSystem::StartReplacement(
    const std::string& target, platform::IoError* error) {
  Node* folder = Find(ParentOf(Normalize(target)));
  if (folder == nullptr || !folder->is_folder) {
    if (error != nullptr) error->reason = "No such file or directory";
    return nullptr;
  }
  const Node* existing = Find(target);
  if (existing != nullptr && existing->is_folder) {
    if (error != nullptr) error->reason = "Is a directory";
    return nullptr;
  }
  return std::make_unique<FakeReplacement>(Normalize(target), *this);
}

std::string FakeChooserFolders::Absolute(const std::string& path) const {
  if (path.starts_with(rules_.separator)) return path;
  std::string absolute = current_directory_;
  // The root ends with a separator already: "a" becomes "/a" there and "/t/a" in "/t".
  if (!absolute.ends_with(rules_.separator)) absolute += rules_.separator;
  return absolute + path;
}

// Stores the path with links followed, so after entering a link ".." leads to the parent of its
// target. A failed change leaves the current directory as it was.
bool FakeChooserFolders::ChangeDirectory(const std::string& folder) {
  if (folder.empty()) return false;
  const std::optional<platform::ResolvedFolder> resolved = files_.ResolveFolder(Absolute(folder));
  if (!resolved) return false;
  current_directory_ = resolved->path;
  return true;
}

bool FakeChooserFolders::IsFolder(const std::string& path) {
  // Without this test an empty path would be joined to the current directory and count as a
  // folder.
  if (path.empty()) return false;
  const std::optional<platform::EntryInfo> info = files_.Stat(Absolute(path));
  return info && info->kind == platform::EntryKind::kFolder;
}

std::optional<std::vector<platform::DirEntry>> FakeChooserFolders::List(const std::string& folder) {
  std::optional<platform::FolderListing> listing =
      platform::ListWholeFolder(files_, Absolute(folder));
  if (!listing) return std::nullopt;
  return std::move(listing->entries);
}

bool FakeChooserFolders::CreateFolders(const std::string& path, platform::IoError* error) {
  const auto fail = [&](platform::IoError::Kind kind, const char* reason) {
    if (error != nullptr) *error = platform::IoError{kind, reason};
    return false;
  };
  if (path.empty()) return fail(platform::IoError::Kind::kAbsent, "No such file or directory");
  // "." and ".." are taken by their spelling.
  std::vector<std::string> names;
  const std::string absolute = Absolute(path);
  // Starts past the leading separator. When the last name ends at the end of the path, start
  // becomes one more than the size and the loop ends.
  for (std::size_t start = 1; start <= absolute.size();) {
    std::size_t end = absolute.find(rules_.separator, start);
    if (end == std::string::npos) end = absolute.size();
    const std::string name = absolute.substr(start, end - start);
    // Drops the name before it without looking at the tree: "/t/x/../y" becomes t and y, and x is
    // neither checked nor made. At the root there is nothing to drop.
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  std::string folder;
  std::string parent(1, rules_.separator);
  for (const std::string& name : names) {
    folder += rules_.separator + name;
    const std::optional<platform::EntryInfo> info = files_.Stat(folder);
    if (!info) {
      // Compared as a plain string, so entries of unwritable must be spelt as built here:
      // absolute, with no trailing separator except for the root. Folders made before a failure
      // stay in the tree and in created.
      if (unwritable.contains(parent)) {
        return fail(platform::IoError::Kind::kOther, "Permission denied");
      }
      files_.AddFolder(folder);
      created.push_back(folder);
    } else if (info->kind != platform::EntryKind::kFolder) {
      // Compares addresses, not text, since a path such as "a/a" repeats a name. With a file at
      // "/t/f", asking for "/t/f" gives "File exists" and "/t/f/b" gives "Not a directory".
      if (&name == &names.back()) return fail(platform::IoError::Kind::kOther, "File exists");
      return fail(platform::IoError::Kind::kAbsent, "Not a directory");
    }
    parent = folder;
  }
  return true;
}

}  // namespace brenfold::testing
