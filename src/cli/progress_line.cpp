#include "cli/progress_line.h"

namespace brenfold::cli {

void ProgressLine::FolderScanned(std::size_t folders_scanned, std::size_t entries_found) {
  if (!Due()) return;
  Show(std::to_string(folders_scanned) + " folders scanned, " + std::to_string(entries_found) +
       " entries found");
}

void ProgressLine::EntryWritten(std::size_t entries_written, std::size_t entries_total) {
  if (!Due()) return;
  Show("writing the page: " + std::to_string(entries_written) + " of " +
       std::to_string(entries_total) + " entries");
}

bool ProgressLine::Due() {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_draw_) return false;
  next_draw_ = now + std::chrono::milliseconds(100);
  return true;
}

void ProgressLine::Show(const std::string& text) {
  std::fprintf(terminal_, "\r\033[K%s", text.c_str());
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
