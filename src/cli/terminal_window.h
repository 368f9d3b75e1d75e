// The command line as the Make Index command's window and its run's observer, the one
// writer of both streams: found lines go to standard output, messages to standard error,
// after "brenfold-cli: " as every message of the program; so does each folder that could
// not be listed and each file that could not be read, with the system's reason, up to a
// number of lines, then how many more there were. A live count on a terminal's standard
// error is cleared before anything else is printed.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/progress_line.h"
#include "indexing/make_index.h"
#include "indexing/run_observer.h"
#include "indexing/variant.h"
#include "platform/code_page.h"

namespace brenfold::cli {

// How the found lines are printed.
struct FoundLines {
  // Standard output is a terminal: control characters of names show as '?', as ls shows
  // them there, so that a name can neither act on the terminal nor pass for two lines.
  bool on_terminal = false;
  // Each line ends with NUL instead of LF and names go out as they are, for xargs -0.
  bool null_ended = false;
  // None are printed: standard output takes a list instead (--list FORMAT -).
  bool none = false;
};

// Bytes of the narrow code page as a terminal shows them: control characters as '?'.
std::string ShownOnTerminal(const CodePage& code_page, std::string_view bytes);

// A name of the core (brenfold's UTF-8, brenfold-legacy's bytes of `code_page`) in the
// character set the lines go out in (platform::OutputCodePage); nothing where its bytes go
// out as they are.
std::optional<std::string> NameForOutput(const Variant& variant, const CodePage& code_page,
                                         const CodePage& output_code_page, std::string_view name);

// `code_page` is the core's, `output_code_page` the one both streams take. `err_on_terminal`:
// standard error is a terminal, which shows the live count, and where names show as found
// lines show there.
class TerminalWindow final : public IndexWindow, public RunObserver {
 public:
  static constexpr std::size_t kMostGapLines = 20;

  TerminalWindow(std::string text_folder, std::string output_folder, const Variant& variant,
                 const CodePage& code_page, const CodePage& output_code_page, std::FILE* out,
                 std::FILE* err, FoundLines found_lines = {}, bool err_on_terminal = false);
  ~TerminalWindow() override { Flush(); }
  TerminalWindow(const TerminalWindow&) = delete;
  TerminalWindow& operator=(const TerminalWindow&) = delete;

  std::string TextFolderText() override { return text_folder_; }
  std::string OutputFolderText() override { return output_folder_; }
  // A terminal cannot take back what it printed; the lines of one run follow the message
  // of none, so there is nothing to remove.
  void ClearFoundFiles() override {}
  void AddFoundFile(std::string_view entry_path) override;
  void ShowMessage(std::string_view message) override;

  void FolderScanned(std::size_t folders_scanned, std::size_t entries_found) override;
  void EntryWritten(std::size_t entries_written, std::size_t entries_total) override;
  void FolderNotListed(std::string_view path, std::string_view reason) override;
  void FileNotRead(std::string_view path, std::string_view reason) override;
  void EntryUnreachable(std::string_view path) override;

  // The failure that ended the run, whatever the count of gaps.
  void RunFailed(bool listing, std::string_view path, std::string_view reason);
  // A file of the run's own (the page) that could not be written.
  void NotWritten(std::string_view path, std::string_view reason);
  // The record of the earlier run (--update) at `path` is not used, for `reason`.
  void FullRun(std::string_view path, std::string_view reason) {
    PrintGap("a full run, not an update: ", path, reason);
  }
  // After the run: how many gaps were not named.
  void FinishGaps();
  // Flushes the found lines; the errno of the first line that could not be printed, or 0.
  int FinishOutput();
  // Found lines were lost (FinishOutput's errno).
  void OutputLost(int output_error);

 private:
  // The found lines are written by the program itself, a block at a time, as the page is;
  // to a terminal each line at once, before the live count is drawn again.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  void Print(std::string_view bytes) { held_.append(bytes); }
  void PrintShown(std::string_view bytes);
  // Writes the lines held; after a failure, lines are dropped.
  void Flush();
  void ClearLiveCount();
  void CountGap(std::string_view what, std::string_view path, std::string_view reason);
  void PrintGap(std::string_view what, std::string_view path, std::string_view reason);

  std::string text_folder_;
  std::string output_folder_;
  const Variant& variant_;
  const CodePage& code_page_;
  const CodePage& output_code_page_;
  std::FILE* out_;
  std::FILE* err_;
  FoundLines found_lines_;
  bool err_on_terminal_;
  std::optional<ProgressLine> live_count_;  // on a terminal's standard error alone
  std::string held_;
  int output_error_ = 0;
  std::size_t gaps_ = 0;
};

}  // namespace brenfold::cli
