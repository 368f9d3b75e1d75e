#include "cli/terminal_window.h"

namespace brenfold::cli {

void TerminalWindow::AddFoundFile(std::string_view entry_path) {
  if (progress_ != nullptr) progress_->Clear();
  // brenfold's names are UTF-8 and go out in the locale's character set; the legacy build's
  // are already bytes of it. On a UTF-8 locale a name goes out as it is, valid or not, as
  // ls and find print it.
  if (variant_.convert_text && !code_page_.is_utf8()) {
    const std::string line = Utf8ToCodePage(code_page_, entry_path);
    std::fwrite(line.data(), 1, line.size(), out_);
  } else {
    std::fwrite(entry_path.data(), 1, entry_path.size(), out_);
  }
  std::fputc('\n', out_);
}

void TerminalWindow::ShowMessage(std::string_view message) {
  if (progress_ != nullptr) progress_->Clear();
  std::fflush(out_);
  const std::string text = Utf8ToCodePage(code_page_, message);
  std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace brenfold::cli
