// What the folder scan knows of one folder: the record a worker (or the walk) fills as it
// lists the folder, and the walk reads in its own order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace brenfold::scan {

// One folder as a thread found it at one path.
struct Node {
  enum class State : std::uint8_t {
    kFailed,        // it could not be listed
    kReachedAgain,  // another node lists the same folder
    kListed,
  };
  // Eight bytes: a folder of millions holds one an entry while it is listed and sorted.
  struct Entry {
    std::uint32_t name_end;  // in `names`; the name begins where the entry before ends
    // Where a name is not the entry's own, the size of the short name that reaches it,
    // which follows it (a dozen characters at the most); 0 otherwise.
    std::uint16_t reach_size;
    bool is_folder : 1;
    bool wanted : 1;       // it goes into the found list
    bool unreachable : 1;  // its name leads elsewhere and nothing else to it: only told of

    std::uint32_t end() const { return name_end + reach_size; }
  };

  std::string_view Name(std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : entries[i - 1].end();
    return std::string_view(names).substr(begin, entries[i].name_end - begin);
  }
  // The name by which the entry is reached.
  std::string_view ReachName(std::size_t i) const {
    const Entry& entry = entries[i];
    if (entry.reach_size == 0) return Name(i);
    return std::string_view(names).substr(entry.name_end, entry.reach_size);
  }
  // What the walk has taken over need not wait for the end of the run.
  void ReleaseEntries() {
    std::string().swap(names);
    std::vector<Entry>().swap(entries);
    std::vector<std::uint32_t>().swap(own_order);
  }

  std::string path;  // with its separator; let go once listed
  // The node of the folder it is in, where its listing made this one, and where its name
  // begins in `path`: a thread that still holds that folder open opens it by name there.
  const Node* parent = nullptr;
  std::uint32_t name_at = 0;
  bool taken = false;  // by the thread that lists it; guarded by the scan's mutex
  // Set by the thread that lists it, before `done`.
  bool done = false;  // guarded by the scan's mutex
  State state = State::kFailed;
  platform::IoError failure;  // why, when it could not be listed
  platform::FolderId id;
  // Below the text folder, as the exclude patterns match it (ExcludePatterns::Excludes),
  // where there are patterns.
  std::string matched_path;
  // When listed: its subfolders and wanted entries in listing order, the wanted ones sorted
  // (positions in `entries`), and a node for each subfolder, in order.
  std::string names;
  std::vector<Entry> entries;
  std::vector<std::uint32_t> own_order;
  std::vector<std::unique_ptr<Node>> children;
};

using Nodes = std::vector<std::unique_ptr<Node>>;

}  // namespace brenfold::scan
