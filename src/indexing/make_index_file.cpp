// The form driver: the page's file, the line that declares its character set, and a form's
// head, entries and tail.
#include "indexing/make_index_file.h"

#include <memory>
#include <optional>
#include <string_view>

#include "indexing/classic_page.h"
#include "indexing/ordered_chunks.h"
#include "indexing/page_entry_sink.h"
#include "indexing/page_form.h"
#include "indexing/page_output.h"
#include "indexing/page_record.h"
#include "indexing/page_text.h"
#include "indexing/preview_copy.h"
#include "indexing/searchable_page.h"
#include "indexing/text_rules.h"

namespace brenfold {

namespace {

std::unique_ptr<IndexPageForm> FormFor(PageForm form, const PageRun& run) {
  return form == PageForm::kClassic ? ClassicPageForm(run) : SearchablePageForm(run);
}

// So that browsers read the page as written instead of guessing from its text.
void WriteCharsetDeclaration(PageOutput& page, const CodePage& code_page) {
  page.text() += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
  page.text() += code_page.iana_name();
  page.text() += "\">";
  page.EndLine();
}

// An entry of the found list looked up and written by the form.
class FormEntries final : public EntryWriter {
 public:
  FormEntries(const PageRun& run, const std::string& text_folder, const IndexPageForm& form)
      : run_(run), text_folder_(text_folder), form_(form) {}

  bool Write(const PageText& page_text, platform::EntryProbe& probe, std::size_t index,
             std::string& source_path, PageOutput& out, platform::IoError& failure) const override {
    const std::string_view path = run_.found[index];
    const std::string_view reach_path = run_.found.ReachPath(index);
    source_path.assign(text_folder_).append(reach_path);
    failure = {};
    // The list, where there is one, takes the preview from the page's own.
    PageEntrySink* const sink = run_.context.entry_sink;
    std::optional<PreviewCopy> copy;
    if (sink != nullptr) copy.emplace();
    // An entry with a preview is sized by the file opened for it.
    std::optional<platform::EntryInfo> info;
    std::unique_ptr<platform::ReadableFile> file;
    const bool previewed_entry = HasTextExtension(run_.context.path_rules, path);
    // A run that keeps a record looks a file to preview up first: one found as the last run
    // found it takes that run's preview and is not opened.
    PageRecord* const record = previewed_entry ? run_.context.page_record : nullptr;
    std::optional<RecordedPreview> recorded;
    std::optional<platform::EntryInfo> identified;
    if (record != nullptr) {
      recorded.emplace();
      identified = probe.StatIdentified(source_path);
      if (identified) recorded->kept = record->Find(index, reach_path, *identified);
    }
    if (recorded && recorded->kept != nullptr) {
      info = identified;
    } else if (previewed_entry) {
      file = probe.OpenEntry(source_path, info, &failure);
    } else {
      info = probe.Stat(source_path, &failure);
    }
    if (copy) copy->opened = file != nullptr || (recorded && recorded->kept != nullptr);
    const bool looked_up = info || failure.kind == platform::IoError::Kind::kAbsent;
    // A regular file to preview that did not open: `failure` tells why.
    const bool opened = !previewed_entry || file != nullptr || !info ||
                        info->kind != platform::EntryKind::kFile ||
                        (recorded && recorded->kept != nullptr);
    // Written all the same when it could not be looked up: it shows as if it were not there.
    const PageEntry entry{index,
                          path,
                          reach_path,
                          source_path,
                          info,
                          file.get(),
                          copy ? &*copy : nullptr,
                          recorded ? &*recorded : nullptr};
    const bool previewed = form_.WriteEntry(page_text, entry, out, failure);
    if (recorded) Record(*record, index, reach_path, identified, *recorded);
    if (sink != nullptr) sink->EntryMade(page_text, entry, previewed ? &*copy : nullptr);
    return looked_up && opened && previewed;
  }

 private:
  // What the entry's lookup before it was opened found is kept with its preview: a change
  // after it shows in the next run's lookup, so the preview is never taken for newer than it
  // is.
  static void Record(PageRecord& record, std::size_t index, std::string_view reach_path,
                     const std::optional<platform::EntryInfo>& identified,
                     const RecordedPreview& recorded) {
    if (const KeptPreview* kept = recorded.kept) {
      record.Keep(index, kept->path, *identified, kept->charset, kept->text);
    } else if (recorded.made && identified) {
      record.Keep(index, reach_path, *identified, recorded.charset, recorded.text);
    } else {
      record.Forget(index);
    }
  }

  const PageRun& run_;
  const std::string& text_folder_;
  const IndexPageForm& form_;
};

// The page's progress, which also tells the list how far the page holds the entries.
class ListedProgress final : public IndexProgress {
 public:
  ListedProgress(IndexProgress* progress, PageEntrySink& sink) : progress_(progress), sink_(sink) {}
  void FolderScanned(std::size_t folders_scanned, std::size_t entries_found) override {
    if (progress_ != nullptr) progress_->FolderScanned(folders_scanned, entries_found);
  }
  void EntryWritten(std::size_t entries_written, std::size_t entries_total) override {
    sink_.EntriesWritten(entries_written);
    if (progress_ != nullptr) progress_->EntryWritten(entries_written, entries_total);
  }

 private:
  IndexProgress* progress_;
  PageEntrySink& sink_;
};

}  // namespace

bool MakeIndexFile(const IndexingContext& context, const FoundList& found,
                   const std::string& text_folder, const std::string& output_folder, PageForm form,
                   platform::IoError* error, IndexProgress* progress, IndexGaps* gaps,
                   std::string_view full_text_directory) {
  const std::string index_path =
      WithTrailingSeparator(context.path_rules, output_folder) + std::string(kIndexFileName);
  std::unique_ptr<platform::ReplacementFile> file =
      context.file_system.StartReplacement(index_path, error);
  if (!file) return false;
  const LinkBase link_base = LinkBaseFor(context, text_folder, output_folder);
  const PageText page_text(context.variant, context.code_page, context.path_rules);
  PageFile page(*file, error);
  const std::unique_ptr<platform::EntryProbe> probe = context.file_system.StartProbe();
  const PageRun run{context, found, link_base, text_folder, full_text_directory};
  const std::unique_ptr<IndexPageForm> page_form = FormFor(form, run);

  page_form->WriteOpening(page);
  WriteCharsetDeclaration(page, context.code_page);
  page_form->WriteHead(page_text, page);
  if (context.page_record != nullptr) context.page_record->Start(found.size());
  std::optional<ListedProgress> listed;
  if (context.entry_sink != nullptr) {
    context.entry_sink->PageStarted(found.size());
    listed.emplace(progress, *context.entry_sink);
  }
  WriteInOrderedChunks(context, found.size(), FormEntries(run, text_folder, *page_form), page_text,
                       *probe, page, listed ? &*listed : progress, gaps);
  if (listed) context.entry_sink->EntriesWritten(found.size());
  page_form->WriteTail(page);
  return page.Finish();
}

}  // namespace brenfold
