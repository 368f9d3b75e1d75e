// The documents of one stretch of the found list read for the full-text index on one
// thread: each document's whole text (full_text/document_text.h) split into words, its
// postings, its count of words and its excerpt. Stretches made apart and joined in order
// give what one stretch of all the documents gives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "indexing/found_list.h"
#include "indexing/full_text/index_postings.h"
#include "indexing/indexing_context.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

namespace brenfold {

struct DocumentStretch {
  std::uint32_t first = 0;
  std::unique_ptr<full_text::PostingsBuilder> postings;
  std::vector<std::uint32_t> lengths;  // of each document from `first` on
  std::string excerpts;                // as full_text::AppendExcerpt frames them
  // The files that could not be read, in order: their paths and why.
  std::vector<std::pair<std::string, std::string>> gaps;
};

// What one thread reads documents with.
class DocumentReader {
 public:
  DocumentReader(const IndexingContext& context, const FoundList& found,
                 const std::string& text_folder);
  ~DocumentReader();

  // Documents `stretch.first` to `end` - 1 into `stretch`, its postings within
  // `memory_bound` bytes and spilled at the end; false where a spill could not be written.
  bool Read(DocumentStretch& stretch, std::uint32_t end, std::size_t memory_bound);

 private:
  bool ReadDocument(std::uint32_t document, DocumentStretch& stretch);

  const IndexingContext& context_;
  const FoundList& found_;
  const std::string& text_folder_;
  const CodePage code_page_;  // a converter keeps state: each thread has its own
  std::unique_ptr<platform::EntryProbe> probe_;
  std::string source_path_;
  std::vector<char> buffer_;
};

}  // namespace brenfold
