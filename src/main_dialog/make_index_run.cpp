#include "main_dialog/make_index_run.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "main_dialog/fill_pace.h"

namespace brenfold {

namespace {

// Thrown from a progress report once the close box was pressed: the core unwinds without
// committing the page.
struct RunClosed {};

// Each piece of the box's filling takes about this long, so that the window, which handles
// its events after each, answers within a twentieth of a second. An edit control of Wine
// takes 20 ms and more for any change once it holds 600,000 lines, and the shorter the
// pieces, the more of them: 25 ms fill such a box in a minute, 30 ms in 45 s. The box fills
// once the page is whole: pieces while the page's threads keep Wine busy took twice as long.
constexpr auto kPieceTime = std::chrono::milliseconds(30);

constexpr std::size_t kHeldPieceBytes = 1 << 20;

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
      MakeIndex(context_, window_, *this);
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
    DiscardFoundFiles();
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
    ShowFoundFiles(SIZE_MAX);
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
  const std::size_t total = ShowFoundFiles(0);
  FillPace pace(kPieceTime);
  for (;;) {
    const std::size_t lines = pace.lines();
    const auto start = std::chrono::steady_clock::now();
    const std::size_t left = ShowFoundFiles(lines);
    pace.Took(lines, std::chrono::steady_clock::now() - start);
    if (left == 0) return;
    if (caption_pace_.Due()) ShowProgress(FoundFilesProgressText(total - left, total));
    HandleEvents();
  }
}

void MakeIndexRun::ClearFoundFiles() {
  DiscardFoundFiles();
  clear_found_files_ = true;
}

void MakeIndexRun::AddFoundFile(std::string_view entry_path) {
  if (found_files_.empty() ||
      found_files_.back().size() + entry_path.size() + 1 > found_files_.back().capacity()) {
    found_files_.emplace_back().reserve(std::max(kHeldPieceBytes, entry_path.size() + 1));
  }
  found_files_.back().append(entry_path).push_back('\n');
  ++found_files_held_;
}

std::size_t MakeIndexRun::ShowFoundFiles(std::size_t lines) {
  if (lines == 0 || (!clear_found_files_ && found_files_held_ == 0)) return found_files_held_;
  FoundLinesPiece piece;
  piece.first = !filling_;
  piece.replace = piece.first && clear_found_files_;
  filling_ = true;
  clear_found_files_ = false;
  const std::size_t first_held = next_piece_;
  while (piece.lines < lines && next_piece_ < found_files_.size()) {
    const std::string_view held = found_files_[next_piece_];
    std::size_t end = next_in_piece_;
    for (; piece.lines < lines && end < held.size(); ++piece.lines) end = held.find('\n', end) + 1;
    piece.runs.push_back(held.substr(next_in_piece_, end - next_in_piece_));
    piece.bytes += end - next_in_piece_;
    next_in_piece_ = end;
    if (end == held.size()) {
      ++next_piece_;
      next_in_piece_ = 0;
    }
  }
  found_files_held_ -= piece.lines;
  piece.last = found_files_held_ == 0;
  host_.ShowFoundLines(piece);
  // The box holds these now.
  for (std::size_t i = first_held; i < next_piece_; ++i) std::string().swap(found_files_[i]);
  if (piece.last) {
    filling_ = false;
    DiscardFoundFiles();
  }
  return found_files_held_;
}

void MakeIndexRun::DiscardFoundFiles() {
  if (filling_) host_.StopFillingFoundLines();
  filling_ = false;
  clear_found_files_ = false;
  std::vector<std::string>().swap(found_files_);
  found_files_held_ = 0;
  next_piece_ = 0;
  next_in_piece_ = 0;
}

void MakeIndexRun::EndRun() {
  if (!running_) return;
  running_ = false;
  host_.StopDroppingInput();
  host_.ShowCaption(variant_.caption);
}

}  // namespace brenfold
