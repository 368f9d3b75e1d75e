// The Make Index button of either front end, whose window holds the found lines back while
// the command runs.
#pragma once

#include "indexing/indexing_context.h"
#include "indexing/make_index.h"
#include "indexing/progress.h"

namespace brenfold {

// Runs Make Index, then shows the found lines through `show_found_files`; after a failure
// too, before the failure goes on to the default error handling, as they would have shown
// line by line.
template <typename ShowFoundFiles>
void RunMakeIndexThenShow(const IndexingContext& context, IndexWindow& window,
                          ShowFoundFiles show_found_files, IndexProgress* progress = nullptr) {
  try {
    MakeIndex(context, window, progress);
  } catch (...) {
    show_found_files();
    throw;
  }
  show_found_files();
}

}  // namespace brenfold
