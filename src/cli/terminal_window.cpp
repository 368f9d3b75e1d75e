#include "cli/terminal_window.h"

#include <cerrno>
#include <cstring>

#include "platform/console.h"
#include "platform/name_text.h"
#include "platform/path_rules.h"

namespace brenfold::cli {

TerminalWindow::TerminalWindow(std::string text_folder, std::string output_folder,
                               const Variant& variant, const CodePage& code_page,
                               const CodePage& output_code_page, std::FILE* out, std::FILE* err,
                               FoundLines found_lines, bool err_on_terminal)
    : text_folder_(std::move(text_folder)),
      output_folder_(std::move(output_folder)),
      variant_(variant),
      code_page_(code_page),
      output_code_page_(output_code_page),
      out_(out),
      err_(err),
      found_lines_(found_lines),
      err_on_terminal_(err_on_terminal) {
  if (err_on_terminal) live_count_.emplace(err);
}

void TerminalWindow::Flush() {
  if (held_.empty()) return;
  if (output_error_ == 0 && !platform::WriteBlock(out_, output_code_page_, held_)) {
    output_error_ = errno != 0 ? errno : EIO;
  }
  held_.clear();
}

namespace {

bool IsControl(int code_point) {
  return (code_point >= 0 && code_point < 0x20) || (code_point >= 0x7F && code_point <= 0x9F);
}

}  // namespace

// C0 controls, DEL and the C1 controls, each as one '?'. Characters are taken in the
// locale's character set, so that the bytes of a multi-byte character are never mistaken
// for controls. A byte that starts no valid character goes out as it is, as off a
// terminal, but for 0x80..0x9F: an 8-bit terminal takes those bytes themselves for the C1
// controls (0x9B for CSI).
std::string ShownOnTerminal(const CodePage& code_page, std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const unsigned char byte = static_cast<unsigned char>(bytes[pos]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += bytes[pos++];
      continue;
    }
    const CodePage::Char c = code_page.Next(bytes, pos);
    if (IsControl(c.code_point) || (c.code_point < 0 && IsControl(byte))) {
      shown += '?';
    } else {
      shown.append(bytes, pos, c.length);
    }
    pos += c.length;
  }
  return shown;
}

std::optional<std::string> NameForOutput(const Variant& variant, const CodePage& code_page,
                                         const CodePage& output_code_page, std::string_view name) {
  // On a UTF-8 locale brenfold's name goes out as it is, valid or not, as ls and find print
  // it; in another, a name in the locale's character set as the bytes it is, any other
  // converted (platform/name_text.h). brenfold-legacy's goes out as it is where the lines
  // take its code page.
  if (variant.convert_text) {
    if (output_code_page.is_utf8()) return std::nullopt;
    return NameToCodePage(output_code_page, name, platform::kNativePathRules.separator);
  }
  if (code_page.charset() == output_code_page.charset()) return std::nullopt;
  std::string utf8 = CodePageToUtf8(code_page, name);
  if (output_code_page.is_utf8()) return utf8;
  return Utf8ToCodePage(output_code_page, utf8);
}

// A Windows console is given the characters (platform::WriteBlock).
void TerminalWindow::PrintShown(std::string_view bytes) {
  Print(ShownOnTerminal(output_code_page_, bytes));
}

void TerminalWindow::ClearLiveCount() {
  if (live_count_) live_count_->Clear();
}

void TerminalWindow::AddFoundFile(std::string_view entry_path) {
  if (found_lines_.none) return;
  ClearLiveCount();
  // Names go out in the output's character set (NameForOutput). With -0 a name goes out as
  // the file system has it, for xargs -0 to find the file whatever the locale.
  const bool as_on_disk = found_lines_.null_ended && platform::kNamesAreFileSystemBytes;
  std::optional<std::string> converted;
  if (!as_on_disk) converted = NameForOutput(variant_, code_page_, output_code_page_, entry_path);
  if (converted) entry_path = *converted;
  if (found_lines_.null_ended) {
    Print(entry_path);
    Print(std::string_view("\0", 1));
  } else {
    if (found_lines_.on_terminal) {
      PrintShown(entry_path);
    } else {
      Print(entry_path);
    }
    Print("\n");
  }
  if (found_lines_.on_terminal || held_.size() >= kBlockSize) Flush();
}

int TerminalWindow::FinishOutput() {
  Flush();
  if (std::fflush(out_) != 0 && output_error_ == 0) output_error_ = errno != 0 ? errno : EIO;
  return output_error_;
}

void TerminalWindow::OutputLost(int output_error) {
  std::fprintf(err_, "brenfold-cli: cannot write standard output: %s\n",
               std::strerror(output_error));
}

void TerminalWindow::ShowMessage(std::string_view message) {
  ClearLiveCount();
  FinishOutput();  // the lines before the message
  platform::WriteText(err_, output_code_page_, "brenfold-cli: " + std::string(message) + "\n");
}

void TerminalWindow::FolderScanned(std::size_t folders_scanned, std::size_t entries_found) {
  if (live_count_) live_count_->FolderScanned(folders_scanned, entries_found);
}

void TerminalWindow::EntryWritten(std::size_t entries_written, std::size_t entries_total) {
  if (live_count_) live_count_->EntryWritten(entries_written, entries_total);
}

void TerminalWindow::FolderNotListed(std::string_view path, std::string_view reason) {
  CountGap(GapWords(true), path, reason);
}

void TerminalWindow::FileNotRead(std::string_view path, std::string_view reason) {
  CountGap(GapWords(false), path, reason);
}

void TerminalWindow::EntryUnreachable(std::string_view path) {
  CountGap("cannot reach ", path,
           "its name does not fit the code page, and the volume keeps no short names");
}

void TerminalWindow::RunFailed(bool listing, std::string_view path, std::string_view reason) {
  PrintGap(GapWords(listing), path, reason);
}

void TerminalWindow::NotWritten(std::string_view path, std::string_view reason) {
  PrintGap("cannot write ", path, reason);
}

void TerminalWindow::CountGap(std::string_view what, std::string_view path,
                              std::string_view reason) {
  if (++gaps_ <= kMostGapLines) PrintGap(what, path, reason);
}

void TerminalWindow::FinishGaps() {
  if (gaps_ <= kMostGapLines) return;
  ClearLiveCount();
  platform::WriteText(err_, output_code_page_,
                      "brenfold-cli: " + std::to_string(gaps_ - kMostGapLines) +
                          " more folders or files could not be listed or read\n");
}

// Paths are names as the found lines print them: in the output's character set, and on a
// terminal with control characters as '?'.
void TerminalWindow::PrintGap(std::string_view what, std::string_view path,
                              std::string_view reason) {
  ClearLiveCount();
  std::string bytes =
      NameForOutput(variant_, code_page_, output_code_page_, path).value_or(std::string(path));
  if (err_on_terminal_) bytes = ShownOnTerminal(output_code_page_, bytes);
  platform::WriteText(err_, output_code_page_, "brenfold-cli: " + std::string(what));
  platform::WriteCodePageText(err_, output_code_page_, bytes);
  platform::WriteText(err_, output_code_page_, ": " + std::string(reason) + "\n");
}

}  // namespace brenfold::cli
