// What a page run keeps of its previews for the next one (brenfold-cli --update): each text
// file's preview as page text, with what told the file apart then, so that a file found as it
// was is not read again. The record is checked whole and made for one place and set of
// options; anything else is not used, and the run reads every file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace brenfold {

// What a record was made for: one made for anything else is not used.
struct RecordMaking {
  std::string program;        // the program's and its libraries' versions
  std::string options;        // what shapes the page
  std::string locale;         // the code page and the collation
  std::string output_folder;  // as the system resolves it
};

// One file's preview as a run made it.
struct KeptPreview {
  std::size_t index = 0;  // in the page
  std::string_view path;  // the way to it below the text folder (FoundList::ReachPath)
  platform::FolderId identity;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::string_view charset;  // what its text was read in, for the lists
  std::string_view text;     // its preview, as the page holds it
};

// One entry's part in the record as the page's form writes its preview.
struct RecordedPreview {
  // The earlier run's preview, written instead of reading the file (which is not opened).
  const KeptPreview* kept = nullptr;
  // Read now: the whole preview and what it was read in.
  bool made = false;
  std::string text;
  std::string charset;
};

class PageRecord {
 public:
  // A file written this close to the run's start may be written again within the same
  // timestamp (FAT keeps two seconds): its preview is not kept.
  static constexpr std::int64_t kTimestampMarginNs = 2'000'000'000;

  using Kept = KeptPreview;

  // An empty record for a run that started at `started_ns` (since 1970 UTC).
  PageRecord(RecordMaking making, std::int64_t started_ns);
  PageRecord(const PageRecord&) = delete;
  PageRecord& operator=(const PageRecord&) = delete;

  // Takes an earlier run's record from its bytes: false, with why it is not used, when it
  // is no record of this program, damaged, of another version, or made for anything else.
  bool Load(std::string bytes, std::string* why_not);

  // Before the page's entries: how many there are.
  void Start(std::size_t entries);
  // The earlier run's preview of entry `index`, the file at `path`, where `info` finds it
  // as it was then; none otherwise. On any thread.
  const Kept* Find(std::size_t index, std::string_view path, const platform::EntryInfo& info) const;
  // Entry `index`'s preview, made or found, kept where its file's times are old enough that
  // any later write changes them. On the thread that makes the entry; an entry made once more
  // replaces what it kept.
  void Keep(std::size_t index, std::string_view path, const platform::EntryInfo& info,
            std::string_view charset, std::string_view text);

  // Entry `index` keeps nothing (its preview was not read).
  void Forget(std::size_t index) { made_[index] = {}; }

  // The record as written for the next run.
  std::string Bytes() const;
  // Whether Bytes() is what was loaded: nothing new to write.
  bool Unchanged() const;

 private:
  struct Made {
    std::optional<Kept> kept;
    std::string owned;  // path, charset and text where they are not in the loaded bytes
  };

  RecordMaking making_;
  std::int64_t trusted_before_ns_;
  std::string loaded_;         // the earlier record's bytes, which its entries point into
  std::vector<Kept> earlier_;  // in the order of the page
  // For each entry of the earlier page, its place in earlier_ plus one, 0 for none.
  std::vector<std::uint32_t> earlier_at_;
  mutable std::once_flag by_path_made_;
  mutable std::unordered_map<std::string_view, const Kept*> by_path_;
  std::vector<Made> made_;
};

}  // namespace brenfold
