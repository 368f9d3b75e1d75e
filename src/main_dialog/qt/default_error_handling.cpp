/*
 * Passes the exception's what() text to the error box as UTF-8.
 */
#include "main_dialog/qt/default_error_handling.h"

#include "main_dialog/qt/message_boxes.h"

namespace brenfold {

void ShowUnhandledError(const std::exception& error) {
  ShowErrorBox(QString::fromUtf8(error.what()));
}

}  // namespace brenfold
