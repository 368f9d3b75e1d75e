// The Make Index button of either front end: one run of the command on the window's thread,
// until the last found line shows (the box fills in pieces once the page is whole). While it
// runs, the window takes no input but stays painted and answers, and its caption tells how
// far the run has come; its close box ends the run (no page is committed before it is
// whole) and then the window. What a toolkit must do for it is RunHost; the rest is the same
// for every front end.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "indexing/indexing_context.h"
#include "indexing/make_index.h"
#include "indexing/progress.h"
#include "main_dialog/window_variant.h"

namespace brenfold {

class RunHost {
 public:
  virtual ~RunHost() = default;
  // Shows the caption (UTF-8) in the window's title bar.
  virtual void ShowCaption(std::string_view caption) = 0;
  // From the start to the end of a run: no click, key or drop reaches a control, and none
  // waits to be taken afterwards. The close box still reaches the window.
  virtual void StartDroppingInput() = 0;
  virtual void StopDroppingInput() = 0;
  // Paints and handles what the window has been sent meanwhile (a close box among it).
  virtual void HandlePendingEvents() = 0;
  // The next `lines` of the found lines held back during the run into the found-files box
  // (none for 0), after the box's own text or in its place once ClearFoundFiles was asked
  // for; how many are held still. The box shows its first lines while it fills.
  virtual std::size_t ShowFoundFiles(std::size_t lines) = 0;
  // The found lines of a run that was closed, which no box will show.
  virtual void DiscardFoundFiles() = 0;
  // Closes the window, once a run that its close box ended is over.
  virtual void CloseWindow() = 0;
};

class MakeIndexRun final : private IndexProgress {
 public:
  // How often a long run handles the window's events (at the core's reports, which come
  // at least every kLongestReportGap), and how often its caption tells how far it has come.
  static constexpr auto kEventsInterval = std::chrono::milliseconds(10);
  static constexpr auto kCaptionInterval = std::chrono::milliseconds(50);

  // `now` is the time the intervals go by.
  MakeIndexRun(const WindowVariant& variant, const IndexingContext& context, IndexWindow& window,
               RunHost& host, const ProgressPace::Now& now = &ProgressPace::Clock::now)
      : variant_(variant),
        context_(context),
        window_(window),
        host_(host),
        events_pace_(kEventsInterval, now),
        caption_pace_(kCaptionInterval, now) {}

  bool running() const { return running_; }

  // Runs Make Index to its end, or until the close box ends it (the window then closes).
  // A failure that is no file error goes on to the caller after the found lines show.
  void Button1Click();
  // The close box, Alt+F4 or the window menu's Close: true when the window may close now.
  // During a run it closes once the run has ended, at its next report.
  bool CloseAsked();
  // Before a message shows: the found lines are in the box and the caption is the window's
  // own again.
  void EndBeforeMessage();

 private:
  void FolderScanned(std::size_t folders_scanned, std::size_t entries_found) override;
  void EntryWritten(std::size_t entries_written, std::size_t entries_total) override;
  void ShowProgress(std::string_view text);
  void HandleEvents();
  void ShowFoundFilesInPieces();
  void EndRun();

  const WindowVariant& variant_;
  const IndexingContext& context_;
  IndexWindow& window_;
  RunHost& host_;
  ProgressPace events_pace_;
  ProgressPace caption_pace_;
  bool running_ = false;
  bool close_asked_ = false;  // the close box was pressed during the run
};

// The words of the caption while the found lines go into the box.
std::string FoundFilesProgressText(std::size_t lines_shown, std::size_t lines_total);

}  // namespace brenfold
