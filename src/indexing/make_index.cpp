#include "indexing/make_index.h"

#include "indexing/full_text_index.h"
#include "indexing/make_index_file.h"
#include "indexing/resource_limits.h"

namespace brenfold {

namespace {

// Carries over the failed path and whether it was a listing, which an ordinary write error leaves
// empty and false.
MakeIndexOutcome RunFailed(IndexWindow& window, const RunFailure& failure) {
  window.ShowMessage(kOutputErrorMessage);
  return {MakeIndexOutcome::Result::kOutputError, failure.reason(), failure.path(),
          failure.listing()};
}

MakeIndexOutcome Run(const IndexingContext& context, IndexWindow& window, IndexProgress* progress,
                     IndexGaps* gaps, PageForm form) {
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
  // The page starts: a front end hears of it before the page's file is even made.
  if (progress != nullptr) progress->EntryWritten(0, found.size());

  platform::IoError error;
  try {
    const std::string output_folder = window.OutputFolderText();
    // The full text's shards come before the page that names them.
    FullTextIndex full_text;
    const bool written =
        (form != PageForm::kFullText ||
         WriteFullTextIndex(context, found, text_folder, output_folder, full_text, &error, gaps)) &&
        MakeIndexFile(context, found, text_folder, output_folder, form, &error, progress, gaps,
                      full_text.directory);
    if (!written) {
      window.ShowMessage(kOutputErrorMessage);
      return {MakeIndexOutcome::Result::kOutputError, std::move(error.reason), {}, false};
    }
    // The page stands without it: the next run then keeps more shards than it needs.
    if (form == PageForm::kFullText) CommitFullTextIndex(context, full_text);
  } catch (const RunFailure& failure) {
    return RunFailed(window, failure);
  }
  return {MakeIndexOutcome::Result::kWritten, {}, {}, false};
}

}  // namespace

MakeIndexOutcome MakeIndex(const IndexingContext& context, IndexWindow& window,
                           RunObserver& observer, PageForm form) {
  return Run(context, window, &observer, &observer, form);
}

// Without an observer the scan and the page keep no gaps and wake for no report.
MakeIndexOutcome MakeIndex(const IndexingContext& context, IndexWindow& window, PageForm form) {
  return Run(context, window, nullptr, nullptr, form);
}

}  // namespace brenfold
