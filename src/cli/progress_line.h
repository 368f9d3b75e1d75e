// A live count on a terminal's standard error: folders scanned and entries found, then the
// entries written to the page; redrawn a few times a second and cleared at the end.
#pragma once

#include <cstdio>
#include <string>

#include "indexing/progress.h"

namespace brenfold::cli {

class ProgressLine final : public IndexProgress {
 public:
  explicit ProgressLine(std::FILE* terminal) : terminal_(terminal) {}
  ~ProgressLine() override { Clear(); }

  void FolderScanned(std::size_t folders_scanned, std::size_t entries_found) override;
  void EntryWritten(std::size_t entries_written, std::size_t entries_total) override;
  void Clear();

 private:
  void Show(const std::string& text);

  std::FILE* terminal_;
  // A few redraws a second are enough to see it move.
  ProgressPace pace_{std::chrono::milliseconds(100), std::chrono::milliseconds(200)};
  bool shown_ = false;
};

}  // namespace brenfold::cli
