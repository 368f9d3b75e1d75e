#include "indexing/full_text_documents.h"

#include "indexing/full_text/document_text.h"
#include "indexing/full_text/excerpt.h"
#include "indexing/full_text/index_parts.h"
#include "indexing/full_text/words.h"
#include "indexing/text_rules.h"

namespace brenfold {

namespace {

constexpr std::size_t kReadBlock = 256 * 1024;
// The words one document adds to the index, each once, and their places: past the words
// (a huge file of ever new tokens) only those it already holds are added, past the places
// (a huge file of many words, each many times) only the first place of a word new to it,
// so that its postings stay within a bound whatever its size. Its count of words counts
// them all.
constexpr std::size_t kMostDocumentWords = 100'000;
constexpr std::size_t kMostDocumentPlaces = 2'000'000;

}  // namespace

DocumentReader::DocumentReader(const IndexingContext& context, const FoundList& found,
                               const std::string& text_folder)
    : context_(context),
      found_(found),
      text_folder_(text_folder),
      code_page_(context.code_page.Clone()),
      probe_(context.file_system.StartProbe()),
      buffer_(kReadBlock) {}

DocumentReader::~DocumentReader() = default;

bool DocumentReader::Read(DocumentStretch& stretch, std::uint32_t end, std::size_t memory_bound) {
  stretch.postings = std::make_unique<full_text::PostingsBuilder>(memory_bound);
  stretch.lengths.reserve(end - stretch.first);
  for (std::uint32_t document = stretch.first; document < end; ++document) {
    if (!ReadDocument(document, stretch)) return false;
  }
  return stretch.postings->Spill();
}

bool DocumentReader::ReadDocument(std::uint32_t document, DocumentStretch& stretch) {
  const std::string_view path = found_[document];
  const std::optional<full_text::DocumentKind> kind = full_text::DocumentKindOf(path);
  std::uint32_t length = 0;
  full_text::ExcerptTaker excerpt(full_text::kExcerptBytes);
  if (kind) {
    source_path_.assign(text_folder_).append(found_.ReachPath(document));
    std::optional<platform::EntryInfo> info;
    platform::IoError failure;
    const std::unique_ptr<platform::ReadableFile> file =
        probe_->OpenEntry(source_path_, info, &failure);
    // A .txt file that cannot be read is named by its preview already.
    const bool named = !HasTextExtension(context_.path_rules, path);
    if (file) {
      full_text::PostingsBuilder& postings = *stretch.postings;
      full_text::WordSplitter words([&](std::string_view word, std::uint32_t place) {
        length = place + 1;
        postings.Add(document, word, place, postings.document_words() < kMostDocumentWords,
                     postings.document_places() < kMostDocumentPlaces);
        excerpt.Word(word, place);
      });
      full_text::DocumentText text(
          *kind,
          [&](std::string_view utf8) {
            excerpt.Text(utf8);
            words.Feed(utf8);
          },
          code_page_, context_.detect_charset);
      for (;;) {
        const std::optional<std::size_t> read =
            file->Read(buffer_.data(), buffer_.size(), &failure);
        if (!read) {
          // What was read is indexed.
          if (named) stretch.gaps.emplace_back(source_path_, failure.reason);
          break;
        }
        if (*read == 0) break;
        text.Feed(std::string_view(buffer_.data(), *read));
      }
      text.Finish();
      words.Finish();
    } else if (named && info && info->kind == platform::EntryKind::kFile) {
      stretch.gaps.emplace_back(source_path_, failure.reason);
    } else if (named && !info && failure.kind != platform::IoError::Kind::kAbsent) {
      stretch.gaps.emplace_back(source_path_, failure.reason);
    }
  }
  stretch.lengths.push_back(length);
  full_text::AppendExcerpt(stretch.excerpts, excerpt.Take());
  return stretch.postings->EndDocument();
}

}  // namespace brenfold
