#include "main_dialog/make_index_run.h"

#include <string>

namespace brenfold {

namespace {

// Thrown from a progress report once the close box was pressed: the core unwinds without
// committing the page.
struct RunClosed {};

// The run's observer: the window shows how far it has come, and no gaps.
class ProgressOnly final : public RunObserver {
 public:
  explicit ProgressOnly(IndexProgress& progress) : progress_(progress) {}
  void FolderScanned(std::size_t folders_scanned, std::size_t entries_found) override {
    progress_.FolderScanned(folders_scanned, entries_found);
  }
  void EntryWritten(std::size_t entries_written, std::size_t entries_total) override {
    progress_.EntryWritten(entries_written, entries_total);
  }

 private:
  IndexProgress& progress_;
};

}  // namespace

void MakeIndexRun::Button1Click() {
  if (running_) return;
  running_ = true;
  close_asked_ = false;
  pace_.Restart();
  host_.StartDroppingInput();
  try {
    try {
      ProgressOnly observer(*this);
      MakeIndex(context_, window_, observer);
    } catch (const RunClosed&) {
      throw;
    } catch (...) {
      // The found lines show after a failure too, before the failure goes on to the
      // default error handling, as they would have shown line by line.
      EndRun();
      if (!close_asked_) host_.ShowFoundFiles();
      throw;
    }
    EndRun();
    // The found files are not worth showing in a window that closes.
    if (!close_asked_) host_.ShowFoundFiles();
  } catch (const RunClosed&) {
    EndRun();
    host_.DiscardFoundFiles();  // the old page stays, and the window goes
    host_.CloseWindow();
  }
}

bool MakeIndexRun::CloseAsked() {
  if (!running_) return true;
  close_asked_ = true;
  return false;
}

void MakeIndexRun::EndBeforeMessage() {
  EndRun();
  host_.ShowFoundFiles();
}

void MakeIndexRun::FolderScanned(std::size_t folders_scanned, std::size_t entries_found) {
  if (running_ && pace_.Due()) ShowProgress(ScanProgressText(folders_scanned, entries_found));
}

void MakeIndexRun::EntryWritten(std::size_t entries_written, std::size_t entries_total) {
  if (running_ && pace_.Due()) ShowProgress(PageProgressText(entries_written, entries_total));
}

void MakeIndexRun::ShowProgress(std::string_view text) {
  host_.ShowCaption(std::string(variant_.caption).append(" - ").append(text));
  host_.HandlePendingEvents();
  if (close_asked_) throw RunClosed{};
}

void MakeIndexRun::EndRun() {
  if (!running_) return;
  running_ = false;
  host_.StopDroppingInput();
  host_.ShowCaption(variant_.caption);
}

}  // namespace brenfold
