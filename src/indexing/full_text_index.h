// The full-text index of a run (brenfold-cli --full-text): the whole text of every entry of
// the found list read, split into words and written as shards into mstext.files/ beside the
// page, which names them in its directory block (full_text/index_parts.h). Document N is
// entry N of the page's list; one whose text is not read has no words.
//
// A run writes its shards, all content-named, before the page; only once the new page is in
// place does it remove the shards that neither it nor the page it replaced names, so that
// an interrupted run leaves the old page and every shard it names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "indexing/found_list.h"
#include "indexing/full_text/index_generations.h"
#include "indexing/indexing_context.h"
#include "indexing/progress.h"
#include "platform/file_system.h"

namespace brenfold {

inline constexpr std::string_view kFullTextFolderName = "mstext.files";

struct FullTextIndex {
  std::string folder;  // the output folder's mstext.files, with its separator
  full_text::Generation generation;
  std::vector<full_text::Generation> before;  // as the last run left them, newest first
  std::string directory;                      // the page's directory lines
};

// Writes the index's shards of `found` (the folder made where missing); false where one
// could not be written, `error` telling why. A file whose text cannot be read is told to
// `gaps` (a .txt file's preview tells of it already) and the rest indexed. With more than
// one thread the documents are read on all of them at once; the shards are the same.
bool WriteFullTextIndex(const IndexingContext& context, const FoundList& found,
                        const std::string& text_folder, const std::string& output_folder,
                        FullTextIndex& index, platform::IoError* error = nullptr,
                        IndexGaps* gaps = nullptr);

// After the page that names the index is in place: keeps this run's and the last run's
// shards and removes the others. False where the bookkeeping could not be written (the
// page stands; the next run keeps more shards than it needs).
bool CommitFullTextIndex(const IndexingContext& context, const FullTextIndex& index,
                         platform::IoError* error = nullptr);

}  // namespace brenfold
