#include "indexing/make_index.h"

#include "indexing/make_index_file.h"
#include "indexing/scarce_files.h"

namespace brenfold {

namespace {

MakeIndexOutcome RunFailed(IndexWindow& window, const RunFailure& failure) {
  window.ShowMessage(kOutputErrorMessage);
  return {MakeIndexOutcome::Result::kOutputError, failure.reason(), failure.path(),
          failure.listing()};
}

}  // namespace

MakeIndexOutcome MakeIndex(const IndexingContext& context, IndexWindow& window,
                           IndexProgress* progress, IndexGaps* gaps, PageForm form) {
  FoundList found;
  const std::string text_folder = window.TextFolderText();
  try {
    FindTextFiles(context, text_folder, "", found, progress, gaps);
  } catch (const RunFailure& failure) {
    return RunFailed(window, failure);
  }
  if (found.empty()) {
    window.ShowMessage(kNotFoundMessage);
    return {MakeIndexOutcome::Result::kNotFound, {}, {}, false};
  }
  window.ClearFoundFiles();
  for (std::string_view entry : found) window.AddFoundFile(entry);

  platform::IoError error;
  try {
    const std::string output_folder = window.OutputFolderText();
    if (!MakeIndexFile(context, found, text_folder, output_folder, form, &error, progress, gaps)) {
      window.ShowMessage(kOutputErrorMessage);
      return {MakeIndexOutcome::Result::kOutputError, std::move(error.reason), {}, false};
    }
  } catch (const RunFailure& failure) {
    return RunFailed(window, failure);
  }
  return {MakeIndexOutcome::Result::kWritten, {}, {}, false};
}

}  // namespace brenfold
