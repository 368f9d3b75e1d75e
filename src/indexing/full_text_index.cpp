/*
 * Builds the index in two calls. WriteFullTextIndex reads the documents in stretches, writing
 * their excerpt shards on the way, then joins the postings, merges them into word shards, writes
 * the length shards and composes the directory's text. CommitFullTextIndex afterwards replaces the
 * generations file and removes shard files that no kept generation names. Threads take work by an
 * atomic counter and put results in the place of its index, so the joined order does not depend on
 * which thread finished first.
 */
#include "indexing/full_text_index.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>

#include "indexing/core_setup.h"
#include "indexing/full_text/excerpt.h"
#include "indexing/full_text/index_parts.h"
#include "indexing/full_text/index_shards.h"
#include "indexing/full_text/index_varint.h"
#include "indexing/full_text_documents.h"
#include "indexing/text_rules.h"
#include "indexing/worker_threads.h"
#include "platform/make_folder.h"
#include "platform/remove_file.h"

namespace brenfold {

namespace {

using full_text::DocumentShard;
using full_text::Shard;

// The postings of all threads' documents under way, before they are spilled (what the
// lists take in memory is about twice what they count).
constexpr std::size_t kPostingsMemory = 128 << 20;
// The floor for one thread's share: 256 threads would get 512 KiB each from 128 MiB, and get 1 MiB
// instead.
constexpr std::size_t kLeastPostingsMemory = 1 << 20;
// Stretches a thread takes, at the most, so that one slow stretch holds few others up.
constexpr std::size_t kStretchesPerThread = 2;

// True only when the commit succeeded too. The script is made from the shard's bytes, so callers
// drop those only after this returns.
bool WriteShardFile(platform::FileSystem& file_system, const std::string& folder,
                    const Shard& shard, platform::IoError* error) {
  const std::unique_ptr<platform::ReplacementFile> file =
      file_system.StartReplacement(folder + full_text::ShardFileName(shard), error);
  if (!file) return false;
  const std::string script = full_text::ShardScript(shard);
  return file->Write(script.data(), script.size(), error) && file->Commit(error);
}

// Null both where the file does not open and where a read fails midway, so a partial text is never
// returned; an empty file gives an empty string.
std::optional<std::string> ReadWholeFile(platform::FileSystem& file_system,
                                         const std::string& path) {
  const std::unique_ptr<platform::EntryProbe> probe = file_system.StartProbe();
  std::optional<platform::EntryInfo> info;
  const std::unique_ptr<platform::ReadableFile> file = probe->OpenEntry(path, info);
  if (!file) return std::nullopt;
  std::string text;
  char buffer[16 * 1024];
  for (;;) {
    const std::optional<std::size_t> read = file->Read(buffer, sizeof buffer);
    if (!read) return std::nullopt;
    if (*read == 0) return text;
    text.append(buffer, *read);
  }
}

// The excerpts of a stretch as E shards of kExcerptShardDocuments documents each, written.
bool WriteExcerptShards(platform::FileSystem& file_system, const std::string& folder,
                        const DocumentStretch& stretch, std::vector<DocumentShard>& shards,
                        platform::IoError* error) {
  const std::string_view excerpts = stretch.excerpts;
  std::size_t pos = 0;
  for (std::uint32_t first = 0; first < stretch.lengths.size();
       first += full_text::kExcerptShardDocuments) {
    // Stretches start at multiples of kExcerptShardDocuments, so only the last shard of the whole
    // index can hold fewer documents.
    const std::uint32_t count =
        std::min<std::uint32_t>(full_text::kExcerptShardDocuments,
                                static_cast<std::uint32_t>(stretch.lengths.size()) - first);
    const std::size_t start = pos;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint64_t size = 0;
      // Each excerpt is framed by its length: the read moves `pos` past the length, and adding
      // `size` moves it past the excerpt to the next frame.
      full_text::ReadVarint(excerpts, pos, size);
      pos += size;
    }
    DocumentShard shard =
        full_text::ExcerptShard(stretch.first + first, count, excerpts.substr(start, pos - start));
    if (!WriteShardFile(file_system, folder, shard.shard, error)) return false;
    // Frees the memory, which clear() need not do; later steps use only the shard's name and its
    // documents.
    std::string().swap(shard.shard.bytes);
    shards.push_back(std::move(shard));
  }
  return true;
}

// Parts of the words, by buckets of about the same count of places, whose W shards are
// merged and written on several threads; a part's first word starts a shard. The parts
// depend on the documents only, so the shards are the same on any number of threads.
constexpr std::size_t kWordParts = 64;
// At most so many parts at once: each holds a shard and its script in memory.
constexpr unsigned kMostMergeThreads = 8;

// Gives half-open ranges of buckets. Each part but the last holds at least `share` places, which
// keeps the count within kWordParts.
std::vector<std::pair<std::size_t, std::size_t>> WordParts(
    const std::vector<std::uint64_t>& places) {
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  std::uint64_t total = 0;
  for (const std::uint64_t count : places) total += count;
  if (total == 0) return parts;
  // Rounded up, so it is at least 1: a total of 1000 places gives 1063 / 64 = 16 a part.
  const std::uint64_t share = (total + kWordParts - 1) / kWordParts;
  std::size_t first = 0;
  std::uint64_t held = 0;
  for (std::size_t bucket = 0; bucket < places.size(); ++bucket) {
    held += places[bucket];
    // Empty buckets join the part after them, and a tail without places makes no part. Places of
    // {0, 10, 10, 5} have a share of 1 and give (0, 2), (2, 3) and (3, 4).
    if (held >= share || bucket + 1 == places.size()) {
      if (held > 0) parts.emplace_back(first, bucket + 1);
      first = bucket + 1;
      held = 0;
    }
  }
  return parts;
}

// The spilled postings' W shards, written, in order.
bool MergeWords(const IndexingContext& context, const full_text::PostingsBuilder& postings,
                const std::string& folder, std::vector<Shard>& shards, platform::IoError* error) {
  const auto parts = WordParts(postings.bucket_places());
  // Sized before the threads start and never resized: each thread appends only to the element of
  // the part it took, so no lock is needed.
  std::vector<std::vector<Shard>> written(parts.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  platform::IoError failure;
  const auto work = [&] {
    for (;;) {
      const std::size_t part = next.fetch_add(1);
      // A failure elsewhere stops a thread before its next part; a part under way goes on to its
      // end.
      if (part >= parts.size() || failed) return;
      platform::IoError part_failure;
      bool ok = true;
      full_text::ShardWriter words(full_text::ShardDataLimit(), [&](const Shard& shard) {
        // Once a write fails `ok` stays false, so no later shard of this part is written and the
        // first error is kept.
        ok = ok && WriteShardFile(context.file_system, folder, shard, &part_failure);
        // Its name and first word only: the data is in its file.
        written[part].push_back({shard.first_word, {}, shard.sha256});
        return ok;
      });
      bool added = true;
      const bool read = postings.FinishBuckets(
          parts[part].first, parts[part].second,
          [&](std::string_view word, std::string_view list, std::uint32_t count) {
            // The callback returns nothing and cannot stop the reading, so after a failed Add it
            // passes over the remaining words.
            added = added && words.Add(word, list, count);
          });
      // Where a shard write has failed, part_failure already holds that reason and must not be
      // overwritten.
      if (!read && ok) part_failure.reason = "cannot read back a temporary file";
      // The order matters: Finish is called only when all words were added, and it can still hand
      // a last shard to the callback, so `ok` is tested after it.
      if (!read || !added || !words.Finish() || !ok) {
        const std::lock_guard lock(mutex);
        // Only the first failure is kept, whichever thread had it.
        if (!failed) failure = part_failure;
        failed = true;
        return;
      }
    }
  };
  WorkerThreads threads;
  const unsigned wanted = std::min(context.threads, kMostMergeThreads);
  // With one thread wanted, fewer than two parts or no thread started, the calling thread does all
  // the work itself.
  if (wanted < 2 || parts.size() < 2 || threads.Start(wanted, work, [&] { failed = true; }) == 0) {
    work();
  }
  threads.Join();
  threads.Rethrow();
  if (failed) {
    if (error != nullptr) *error = failure;
    return false;
  }
  // Parts are ascending ranges of buckets, so joining them by index gives the shards in bucket
  // order.
  for (auto& part : written) {
    for (Shard& shard : part) shards.push_back(std::move(shard));
  }
  return true;
}

// The documents read in stretches on the context's threads, each stretch's excerpts
// written as it ends.
class StretchReading {
 public:
  // Stretches are whole numbers of excerpt blocks, so that no excerpt shard spans two of them.
  // With 4 threads and 10 blocks, 8 stretches are wanted, each gets (10 + 7) / 8 = 2 blocks, and 5
  // stretches result. No documents give no stretches.
  StretchReading(const IndexingContext& context, const FoundList& found,
                 const std::string& text_folder, const std::string& folder)
      : context_(context), found_(found), text_folder_(text_folder), folder_(folder) {
    const std::size_t documents = found.size();
    const std::size_t blocks =
        (documents + full_text::kExcerptShardDocuments - 1) / full_text::kExcerptShardDocuments;
    const std::size_t threads = std::max(1u, context.threads);
    const std::size_t wanted = std::max<std::size_t>(1, threads * kStretchesPerThread);
    blocks_per_stretch_ = std::max<std::size_t>(1, (blocks + wanted - 1) / wanted);
    const std::size_t per_stretch = blocks_per_stretch_ * full_text::kExcerptShardDocuments;
    stretches_.resize((documents + per_stretch - 1) / per_stretch);
    excerpt_shards_.resize(stretches_.size());
    // Each thread fills one builder at a time, so the shares together stay within kPostingsMemory
    // unless the floor raises them: 8 threads get 16 MiB each.
    memory_bound_ = std::max(kLeastPostingsMemory, kPostingsMemory / threads);
  }

  bool Run(platform::IoError* error) {
    WorkerThreads threads;
    const unsigned wanted = context_.threads > 1 && stretches_.size() > 1 ? context_.threads : 0;
    const unsigned started = threads.Start(
        wanted, [this] { Work(); }, [this] { stop_ = true; });
    // Reached with one thread or one stretch, and also where no thread could be started.
    if (started == 0) Work();
    threads.Join();
    threads.Rethrow();
    // Read without the lock, which is sound only after the join.
    if (failed_) {
      if (error != nullptr) *error = failure_;
      return false;
    }
    return true;
  }

  std::vector<DocumentStretch>& stretches() { return stretches_; }
  // Moves the shards out, so it gives them once. They are held apart from the stretches, which the
  // caller may clear before.
  std::vector<DocumentShard> ExcerptShards() {
    std::vector<DocumentShard> all;
    for (auto& shards : excerpt_shards_) {
      for (DocumentShard& shard : shards) all.push_back(std::move(shard));
    }
    return all;
  }

 private:
  // One reader serves all the stretches a thread takes, so its buffer and converter are made once
  // a thread.
  void Work() {
    DocumentReader reader(context_, found_, text_folder_);
    const std::size_t per_stretch = blocks_per_stretch_ * full_text::kExcerptShardDocuments;
    for (;;) {
      const std::size_t index = next_.fetch_add(1);
      if (index >= stretches_.size() || stop_) return;
      DocumentStretch& stretch = stretches_[index];
      stretch.first = static_cast<std::uint32_t>(index * per_stretch);
      // The last stretch ends with the list, where a full one would run past it.
      const auto end =
          static_cast<std::uint32_t>(std::min(found_.size(), (index + 1) * per_stretch));
      platform::IoError failure;
      bool ok = reader.Read(stretch, end, memory_bound_);
      if (!ok) failure.reason = "cannot write a temporary file";
      ok = ok && WriteExcerptShards(context_.file_system, folder_, stretch, excerpt_shards_[index],
                                    &failure);
      // Freed as soon as they are written, or the excerpts of all documents would pile up in
      // memory until the end.
      std::string().swap(stretch.excerpts);
      if (!ok) {
        const std::lock_guard lock(mutex_);
        if (!failed_) failure_ = failure;
        failed_ = true;
        stop_ = true;
        return;
      }
    }
  }

  const IndexingContext& context_;
  const FoundList& found_;
  const std::string& text_folder_;
  // The caller's string, not a copy: it must outlive this object and stay unchanged while threads
  // run.
  const std::string& folder_;
  std::size_t blocks_per_stretch_ = 1;
  std::size_t memory_bound_ = kPostingsMemory;
  std::vector<DocumentStretch> stretches_;
  std::vector<std::vector<DocumentShard>> excerpt_shards_;  // by stretch
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  // Written under mutex_, unlike stop_, which is atomic because threads read it between stretches
  // without the lock.
  bool failed_ = false;
  platform::IoError failure_;
};

}  // namespace

// On false, shards already written stay in the folder; a later commit removes those that no kept
// generation names.
bool WriteFullTextIndex(const IndexingContext& context, const FoundList& found,
                        const std::string& text_folder, const std::string& output_folder,
                        FullTextIndex& index, platform::IoError* error, IndexGaps* gaps) {
  const platform::NameEncoding names = NameEncodingOf(context.variant);
  index.folder =
      WithTrailingSeparator(context.path_rules, output_folder) + std::string(kFullTextFolderName);
  if (!platform::MakeFolder(index.folder, names, error)) return false;
  // Added once the folder is made, since all later paths are this string with a file name
  // appended.
  index.folder += context.path_rules.separator;
  if (const std::optional<std::string> text = ReadWholeFile(
          context.file_system, index.folder + std::string(full_text::kGenerationsFileName))) {
    index.before = full_text::ParseGenerations(*text);
  }
  full_text::IndexDirectory directory;
  // The front generation is the newest: after 7 comes 8, and with none before the number is 1.
  directory.generation = (index.before.empty() ? 0 : index.before.front().number) + 1;
  directory.documents = static_cast<std::uint32_t>(found.size());
  directory.excerpt_bytes = full_text::kExcerptBytes;
  index.generation = {directory.generation, {}};

  StretchReading reading(context, found, text_folder, index.folder);
  const bool read = reading.Run(error);
  std::vector<DocumentStretch>& stretches = reading.stretches();
  // Comes before the check of `read`, so files that could not be read are reported even when the
  // run fails. Stretch order is document order.
  if (gaps != nullptr) {
    for (const DocumentStretch& stretch : stretches) {
      for (const auto& [path, reason] : stretch.gaps) gaps->FileNotRead(path, reason);
    }
  }
  if (!read) return false;
  if (stretches.empty()) return false;  // a run finds an entry at least

  // The stretches' postings as one builder's, and their lengths.
  std::vector<std::uint32_t> lengths;
  lengths.reserve(found.size());
  // Refers into `stretches`, so it must not be used after the clear below. The others are appended
  // in stretch order, which keeps the documents in order.
  full_text::PostingsBuilder& postings = *stretches.front().postings;
  for (DocumentStretch& stretch : stretches) {
    if (&stretch != &stretches.front()) postings.Append(*stretch.postings);
    lengths.insert(lengths.end(), stretch.lengths.begin(), stretch.lengths.end());
  }
  // MergeWords reads only spilled postings, so the joined builder is spilled first.
  if (!postings.Spill() || !MergeWords(context, postings, index.folder, directory.words, error)) {
    return false;
  }
  // Releases the builders and the stretches' own lengths; `lengths` holds a copy.
  stretches.clear();

  directory.lengths = full_text::LengthShards(lengths, full_text::ShardDataLimit());
  for (DocumentShard& shard : directory.lengths) {
    if (!WriteShardFile(context.file_system, index.folder, shard.shard, error)) return false;
    std::string().swap(shard.shard.bytes);
  }
  directory.excerpts = reading.ExcerptShards();

  // The commit keeps files by this list, so every shard written must be in it, or its file would
  // be removed as unused.
  for (const Shard& shard : directory.words) {
    index.generation.shard_files.push_back(full_text::ShardFileName(shard));
  }
  for (const auto* kind : {&directory.lengths, &directory.excerpts}) {
    for (const DocumentShard& shard : *kind) {
      index.generation.shard_files.push_back(full_text::ShardFileName(shard.shard));
    }
  }
  index.directory = full_text::DirectoryText(directory);
  return true;
}

bool CommitFullTextIndex(const IndexingContext& context, const FullTextIndex& index,
                         platform::IoError* error) {
  // The new generation goes first, as the next run numbers from the front. With 7 and 6 before, 8
  // and 7 are kept, and files named only by 6 go.
  std::vector<full_text::Generation> kept = {index.generation};
  if (!index.before.empty()) kept.push_back(index.before.front());
  const std::unique_ptr<platform::ReplacementFile> file = context.file_system.StartReplacement(
      index.folder + std::string(full_text::kGenerationsFileName), error);
  const std::string text = full_text::GenerationsText(kept);
  // The new list must be in place before any file is removed; a failure here returns with all
  // shards still there.
  if (!file || !file->Write(text.data(), text.size(), error) || !file->Commit(error)) return false;
  // Views of the strings in `kept`, which must stay unchanged while the set is used. A shard named
  // by both generations appears once.
  std::set<std::string_view> names;
  for (const full_text::Generation& generation : kept) {
    names.insert(generation.shard_files.begin(), generation.shard_files.end());
  }
  const std::optional<platform::FolderListing> listing =
      platform::ListWholeFolder(context.file_system, index.folder);
  if (!listing) return true;  // the next run removes them
  const platform::NameEncoding encoding = NameEncodingOf(context.variant);
  for (const platform::DirEntry& entry : listing->entries) {
    // Folders and files whose names are not those of shards are left alone, whoever put them
    // there.
    if (entry.is_folder || !full_text::IsShardFileName(entry.name) || names.count(entry.name)) {
      continue;
    }
    // The result is not used: a file that stays is listed again by the next commit, which tries
    // once more.
    platform::RemoveFile(index.folder + entry.name, encoding);
  }
  return true;
}

}  // namespace brenfold
