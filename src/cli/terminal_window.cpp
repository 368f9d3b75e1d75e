#include "cli/terminal_window.h"

#include <cerrno>

namespace brenfold::cli {

void TerminalWindow::Print(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size() && output_error_ == 0) {
    output_error_ = errno != 0 ? errno : EIO;
  }
}

void TerminalWindow::AddFoundFile(std::string_view entry_path) {
  if (progress_ != nullptr) progress_->Clear();
  // brenfold's names are UTF-8 and go out in the locale's character set; the legacy build's
  // are already bytes of it. On a UTF-8 locale a name goes out as it is, valid or not, as
  // ls and find print it.
  if (variant_.convert_text && !code_page_.is_utf8()) {
    Print(Utf8ToCodePage(code_page_, entry_path));
  } else {
    Print(entry_path);
  }
  Print("\n");
}

int TerminalWindow::FinishOutput() {
  if (std::fflush(out_) != 0 && output_error_ == 0) output_error_ = errno != 0 ? errno : EIO;
  return output_error_;
}

void TerminalWindow::ShowMessage(std::string_view message) {
  if (progress_ != nullptr) progress_->Clear();
  FinishOutput();  // the lines before the message
  const std::string text = Utf8ToCodePage(code_page_, message);
  std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace brenfold::cli
