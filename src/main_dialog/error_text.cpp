/*
 * Copies an error message, closing it with a full stop where its last byte calls for one.
 */
#include "main_dialog/error_text.h"

namespace brenfold {

std::string WithFullStop(std::string_view message) {
  std::string shown(message);
  // Without the cast, UTF-8 bytes could compare as negative; back() needs a non-empty string.
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown.push_back('.');
  return shown;
}

}  // namespace brenfold
