/*
 * Shows an exception's message, read as UTF-8, in the error box.
 */
#include "main_dialog/default_error_handling.h"

#include "main_dialog/message_boxes.h"

namespace brenfold {

void ShowUnhandledError(const std::exception& error) {
  ShowErrorBox(QString::fromUtf8(error.what()));
}

}  // namespace brenfold
