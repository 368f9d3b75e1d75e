// The command line as the Make Index command's window: found lines go to standard output,
// messages to standard error, after "brenfold-cli: " as every message of the program.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/progress_line.h"
#include "indexing/make_index.h"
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
};

// Bytes of the narrow code page as a terminal shows them: control characters as '?'.
std::string ShownOnTerminal(const CodePage& code_page, std::string_view bytes);

// A name of the core (brenfold's UTF-8, brenfold-legacy's bytes of `code_page`) in the
// character set the lines go out in (platform::OutputCodePage); nothing where its bytes go
// out as they are.
std::optional<std::string> NameForOutput(const Variant& variant, const CodePage& code_page,
                                         const CodePage& output_code_page, std::string_view name);

// `code_page` is the core's, `output_code_page` the one both streams take.
class TerminalWindow final : public IndexWindow {
 public:
  TerminalWindow(std::string text_folder, std::string output_folder, const Variant& variant,
                 const CodePage& code_page, const CodePage& output_code_page, std::FILE* out,
                 std::FILE* err, FoundLines found_lines = {}, ProgressLine* progress = nullptr)
      : text_folder_(std::move(text_folder)),
        output_folder_(std::move(output_folder)),
        variant_(variant),
        code_page_(code_page),
        output_code_page_(output_code_page),
        out_(out),
        err_(err),
        found_lines_(found_lines),
        progress_(progress) {}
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

  // Flushes the found lines; the errno of the first line that could not be printed, or 0.
  int FinishOutput();

 private:
  // The found lines are written by the program itself, a block at a time, as the page is;
  // to a terminal each line at once, before the live count is drawn again.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  void Print(std::string_view bytes) { held_.append(bytes); }
  void PrintShown(std::string_view bytes);
  // Writes the lines held; after a failure, lines are dropped.
  void Flush();

  std::string text_folder_;
  std::string output_folder_;
  const Variant& variant_;
  const CodePage& code_page_;
  const CodePage& output_code_page_;
  std::FILE* out_;
  std::FILE* err_;
  FoundLines found_lines_;
  ProgressLine* progress_;  // cleared before anything else is printed
  std::string held_;
  int output_error_ = 0;
};

}  // namespace brenfold::cli
