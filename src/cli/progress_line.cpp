#include "cli/progress_line.h"

namespace brenfold::cli {

void ProgressLine::FolderScanned(std::size_t folders_scanned, std::size_t entries_found) {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_draw_) return;
  next_draw_ = now + std::chrono::milliseconds(100);
  std::fprintf(terminal_, "\r\033[K%zu folders scanned, %zu entries found", folders_scanned,
               entries_found);
  std::fflush(terminal_);
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", terminal_);
  std::fflush(terminal_);
  shown_ = false;
}

}  // namespace brenfold::cli
