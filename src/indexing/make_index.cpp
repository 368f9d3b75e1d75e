#include "indexing/make_index.h"

#include "indexing/index_page.h"
#include "indexing/searchable_page.h"

namespace brenfold {

MakeIndexOutcome MakeIndex(const IndexingContext& context, IndexWindow& window,
                           IndexProgress* progress, PageForm form) {
  FoundList found;
  const std::string text_folder = window.TextFolderText();
  FindTextFiles(context, text_folder, "", found, progress);
  if (found.empty()) {
    window.ShowMessage(kNotFoundMessage);
    return {MakeIndexOutcome::Result::kNotFound, {}};
  }
  window.ClearFoundFiles();
  for (std::string_view entry : found) window.AddFoundFile(entry);

  platform::IoError error;
  const bool written =
      form == PageForm::kSearchable
          ? MakeSearchablePage(context, found, text_folder, window.OutputFolderText(), &error,
                               progress)
          : MakeIndexFile(context, found, text_folder, window.OutputFolderText(), &error, progress);
  if (!written) {
    window.ShowMessage(kOutputErrorMessage);
    return {MakeIndexOutcome::Result::kOutputError, std::move(error.reason)};
  }
  return {MakeIndexOutcome::Result::kWritten, {}};
}

}  // namespace brenfold
