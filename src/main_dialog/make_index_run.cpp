#include "main_dialog/make_index_run.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "main_dialog/fill_pace.h"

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

// Each piece of the box's filling takes about this long, so that the window, which handles
// its events after each, answers within a twentieth of a second. An edit control of Wine
// takes 20 ms and more for any change once it holds 600,000 lines, and the shorter the
// pieces, the more of them: 25 ms fill such a box in a minute, 30 ms in 45 s. The box fills
// once the page is whole: pieces while the page's threads keep Wine busy took twice as long.
constexpr auto kPieceTime = std::chrono::milliseconds(30);

}  // namespace

std::string FoundFilesProgressText(std::size_t lines_shown, std::size_t lines_total) {
  return "showing the found files: " + std::to_string(lines_shown) + " of " +
         std::to_string(lines_total);
}

void MakeIndexRun::Button1Click() {
  if (running_) return;
  running_ = true;
  close_asked_ = false;
  events_pace_.Restart();
  caption_pace_.Restart();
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
      if (!close_asked_) EndBeforeMessage();
      EndRun();
      throw;
    }
    EndBeforeMessage();
  } catch (const RunClosed&) {
    // The found files are not worth showing in a window that closes; the page is the old
    // one, or the whole new one when the close came while the lines went into the box.
    EndRun();
    host_.DiscardFoundFiles();
    host_.CloseWindow();
  }
}

bool MakeIndexRun::CloseAsked() {
  if (!running_) return true;
  close_asked_ = true;
  return false;
}

void MakeIndexRun::EndBeforeMessage() {
  if (!running_) {
    host_.ShowFoundFiles(SIZE_MAX);
    return;
  }
  ShowFoundFilesInPieces();
  EndRun();
}

void MakeIndexRun::FolderScanned(std::size_t folders_scanned, std::size_t entries_found) {
  if (!running_ || !events_pace_.Due()) return;
  if (caption_pace_.Due()) ShowProgress(ScanProgressText(folders_scanned, entries_found));
  HandleEvents();
}

void MakeIndexRun::EntryWritten(std::size_t entries_written, std::size_t entries_total) {
  if (!running_ || !events_pace_.Due()) return;
  if (caption_pace_.Due()) ShowProgress(PageProgressText(entries_written, entries_total));
  HandleEvents();
}

void MakeIndexRun::ShowProgress(std::string_view text) {
  host_.ShowCaption(std::string(variant_.caption).append(" - ").append(text));
}

void MakeIndexRun::HandleEvents() {
  host_.HandlePendingEvents();
  if (close_asked_) throw RunClosed{};
}

// An edit control takes seconds for a few hundred thousand lines in one step, during which
// the window would answer nothing; in pieces it answers after each.
void MakeIndexRun::ShowFoundFilesInPieces() {
  const std::size_t total = host_.ShowFoundFiles(0);
  FillPace pace(kPieceTime);
  for (;;) {
    const std::size_t lines = pace.lines();
    const auto start = std::chrono::steady_clock::now();
    const std::size_t left = host_.ShowFoundFiles(lines);
    pace.Took(lines, std::chrono::steady_clock::now() - start);
    if (left == 0) return;
    if (caption_pace_.Due()) ShowProgress(FoundFilesProgressText(total - left, total));
    HandleEvents();
  }
}

void MakeIndexRun::EndRun() {
  if (!running_) return;
  running_ = false;
  host_.StopDroppingInput();
  host_.ShowCaption(variant_.caption);
}

}  // namespace brenfold
