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
#include <vector>

#include "indexing/indexing_context.h"
#include "indexing/make_index.h"
#include "indexing/progress.h"
#include "indexing/run_observer.h"
#include "main_dialog/window_variant.h"

namespace brenfold {

// Whole found lines of the core's bytes, each ending in '\n', in the order found: the next
// of the lines held back during a run.
struct FoundLinesPiece {
  std::vector<std::string_view> runs;  // of whole lines, together `lines` of them
  std::size_t lines = 0;
  std::size_t bytes = 0;
  bool first = false;    // the filling's first piece: in place of the box's text if `replace`,
  bool replace = false;  // after it otherwise
  bool last = false;     // no line is held after it
};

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
  // A piece of the found lines held back during the run goes into the found-files box; the
  // box shows its first lines while it fills.
  virtual void ShowFoundLines(const FoundLinesPiece& piece) = 0;
  // A filling of the box that ends before its last piece (the window closes).
  virtual void StopFillingFoundLines() = 0;
  // Closes the window, once a run that its close box ended is over.
  virtual void CloseWindow() = 0;
};

// Also the run's observer: it shows how far the run has come, and no gaps.
class MakeIndexRun final : private RunObserver {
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

  // The window's ClearFoundFiles and AddFoundFile: the lines wait here, as the core's bytes,
  // and reach the box in pieces (before a message shows and when the command ends):
  // line-by-line appends would dominate a run of 200,000 files, and one step would keep the
  // window from answering meanwhile.
  void ClearFoundFiles();
  void AddFoundFile(std::string_view entry_path);

 private:
  void FolderScanned(std::size_t folders_scanned, std::size_t entries_found) override;
  void EntryWritten(std::size_t entries_written, std::size_t entries_total) override;
  void ShowProgress(std::string_view text);
  void HandleEvents();
  void ShowFoundFilesInPieces();
  // The next `lines` held lines into the box (all of them for SIZE_MAX); how many are held
  // still.
  std::size_t ShowFoundFiles(std::size_t lines);
  void DiscardFoundFiles();
  void EndRun();

  const WindowVariant& variant_;
  const IndexingContext& context_;
  IndexWindow& window_;
  RunHost& host_;
  ProgressPace events_pace_;
  ProgressPace caption_pace_;
  bool running_ = false;
  bool close_asked_ = false;  // the close box was pressed during the run
  bool clear_found_files_ = false;
  bool filling_ = false;  // a piece went into the box, and the last has not
  // Lines ending in '\n', in pieces of about a megabyte, so that each piece is let go as soon
  // as the box holds it.
  std::vector<std::string> found_files_;
  std::size_t found_files_held_ = 0;  // lines not yet in the box
  // Where the next line begins: the piece, and the bytes before it in that piece.
  std::size_t next_piece_ = 0;
  std::size_t next_in_piece_ = 0;
};

// The words of the caption while the found lines go into the box.
std::string FoundFilesProgressText(std::size_t lines_shown, std::size_t lines_total);

}  // namespace brenfold
