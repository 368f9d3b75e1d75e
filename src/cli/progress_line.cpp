/*
 * Draws one line over and over on the terminal, as often as pace_ allows, and keeps in shown_
 * whether there is anything to wipe.
 */
#include "cli/progress_line.h"

namespace brenfold::cli {

void ProgressLine::FolderScanned(std::size_t folders_scanned, std::size_t entries_found) {
  if (pace_.Due()) Show(ScanProgressText(folders_scanned, entries_found));
}

void ProgressLine::EntryWritten(std::size_t entries_written, std::size_t entries_total) {
  if (pace_.Due()) Show(PageProgressText(entries_written, entries_total));
}

void ProgressLine::Show(const std::string& text) {
  // Wiping to the line's end first keeps a shorter text from leaving the tail of a longer one.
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
