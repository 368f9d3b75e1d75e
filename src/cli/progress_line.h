// A live count of the scan on a terminal's standard error, redrawn a few times a second
// and cleared at the end.
#pragma once

#include <chrono>
#include <cstdio>

#include "indexing/find_text_files.h"

namespace brenfold::cli {

class ProgressLine final : public ScanProgress {
 public:
  explicit ProgressLine(std::FILE* terminal) : terminal_(terminal) {}
  ~ProgressLine() override { Clear(); }

  void FolderScanned(std::size_t folders_scanned, std::size_t entries_found) override;
  void Clear();

 private:
  std::FILE* terminal_;
  std::chrono::steady_clock::time_point next_draw_ =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  bool shown_ = false;
};

}  // namespace brenfold::cli
