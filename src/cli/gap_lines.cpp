/*
 * Prints one line on standard error for each gap the run reports, up to kMostLines, and counts the
 * rest for Finish, to be called once the run is over. RunFailed and NotWritten print straight away
 * and leave the count alone, so they show even when the limit is used up. The variant and code
 * pages are held by reference and must outlive the object; the progress line may be null.
 */
#include "cli/gap_lines.h"

#include <string>

#include "cli/terminal_window.h"
#include "platform/console.h"
#include "platform/name_text.h"
#include "platform/path_rules.h"

namespace brenfold::cli {

GapLines::GapLines(const Variant& variant, const CodePage& code_page,
                   const CodePage& output_code_page, std::FILE* err, bool on_terminal,
                   ProgressLine* progress)
    : variant_(variant),
      code_page_(code_page),
      output_code_page_(output_code_page),
      err_(err),
      progress_(progress),
      on_terminal_(on_terminal) {}

void GapLines::FolderNotListed(std::string_view path, std::string_view reason) {
  Count("cannot list ", path, reason);
}

void GapLines::FileNotRead(std::string_view path, std::string_view reason) {
  Count("cannot read ", path, reason);
}

void GapLines::EntryUnreachable(std::string_view path) {
  Count("cannot reach ", path,
        "its name does not fit the code page, and the volume keeps no short names");
}

void GapLines::RunFailed(bool listing, std::string_view path, std::string_view reason) {
  Print(listing ? "cannot list " : "cannot read ", path, reason);
}

void GapLines::NotWritten(std::string_view path, std::string_view reason) {
  Print("cannot write ", path, reason);
}

void GapLines::Count(std::string_view what, std::string_view path, std::string_view reason) {
  // The count goes on past the limit: with 23 gaps, 20 are printed and Finish tells of 3 more.
  if (++gaps_ <= kMostLines) Print(what, path, reason);
}

void GapLines::Finish() {
  if (gaps_ <= kMostLines) return;
  if (progress_ != nullptr) progress_->Clear();
  platform::WriteText(err_, output_code_page_,
                      "brenfold-cli: " + std::to_string(gaps_ - kMostLines) +
                          " more folders or files could not be listed or read\n");
}

// Paths are names as the found lines print them: in the output's character set, and on a
// terminal with control characters as '?'.
void GapLines::Print(std::string_view what, std::string_view path, std::string_view reason) {
  // A progress line still standing would run into the message.
  if (progress_ != nullptr) progress_->Clear();
  // Where NameForOutput gives nothing, the path's own bytes are printed, so the line still names
  // the entry.
  std::string bytes =
      NameForOutput(variant_, code_page_, output_code_page_, path).value_or(std::string(path));
  if (on_terminal_) bytes = ShownOnTerminal(output_code_page_, bytes);
  platform::WriteText(err_, output_code_page_, "brenfold-cli: " + std::string(what));
  platform::WriteCodePageText(err_, output_code_page_, bytes);
  platform::WriteText(err_, output_code_page_, ": " + std::string(reason) + "\n");
}

}  // namespace brenfold::cli
