// The Make Index command: scan the text folder, show what was found, write the page, and
// report the outcome. It reaches its window only through IndexWindow, which the main
// window, the command line and the tests each implement.
#pragma once

#include <string>
#include <string_view>

#include "indexing/find_text_files.h"
#include "indexing/indexing_context.h"
#include "indexing/make_index_file.h"
#include "indexing/run_observer.h"

namespace brenfold {

inline constexpr std::string_view kNotFoundMessage = "TEXT File not Found.";
inline constexpr std::string_view kOutputErrorMessage = "File output error.";

// The five window operations the command needs. Texts and lines are native bytes (UTF-8
// names in brenfold, code page bytes in the legacy build); messages are UTF-8.
class IndexWindow {
 public:
  virtual ~IndexWindow() = default;
  virtual std::string TextFolderText() = 0;
  virtual std::string OutputFolderText() = 0;
  virtual void ClearFoundFiles() = 0;
  virtual void AddFoundFile(std::string_view entry_path) = 0;
  // Modal: returns when the user has closed the message.
  virtual void ShowMessage(std::string_view message) = 0;
};

struct MakeIndexOutcome {
  enum class Result { kWritten, kNotFound, kOutputError };
  Result result;
  std::string reason;  // the system's wording of an output error, for those who show it
  // A folder that could not be listed or a file that could not be read for want of open
  // files or memory, even once the run held fewer: the run fails as a whole then.
  std::string failed_path;
  bool failed_listing = false;
};

// A run that fails for want of open files or memory shows "File output error." and keeps
// the old page; when it fails during the scan, the found-files box keeps what it showed.
// `observer` is told how far the run has come and what it leaves out.
MakeIndexOutcome MakeIndex(const IndexingContext& context, IndexWindow& window,
                           RunObserver& observer, PageForm form = PageForm::kClassic);
// The same for a front end that watches nothing of the run.
MakeIndexOutcome MakeIndex(const IndexingContext& context, IndexWindow& window,
                           PageForm form = PageForm::kClassic);

}  // namespace brenfold
