#include "main_dialog/folder_chooser.h"

#include <stdexcept>

namespace brenfold {

TChooserRequest TextFolderRequest() {
  TChooserRequest request;
  request.help_context = 1000;
  return request;
}

TChooserRequest OutputFolderRequest() {
  TChooserRequest request;
  request.allow_typing = true;
  request.ask_before_create = true;
  request.create_after_close = true;
  request.help_context = 1000;
  return request;
}

bool AsksBeforeClosing(const TChooserRequest& request, bool answer_is_existing_folder) {
  return request.ask_before_create && !answer_is_existing_folder;
}

bool CreatesAfterClose(const TChooserRequest& request, const WindowVariant& variant,
                       bool answer_is_empty) {
  if (!request.create_after_close) return false;
  if (answer_is_empty) throw std::runtime_error(std::string(variant.create_folder_error));
  return true;
}

void AskForHelp(const WindowVariant& variant, int help_context) {
  if (help_context == 0) return;
  if (variant.help_reports_missing) throw std::runtime_error(std::string(kHelpMissingError));
}

}  // namespace brenfold
