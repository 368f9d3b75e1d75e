#include "platform/name_case.h"

namespace brenfold::platform {

bool NamesIgnoreCase() {
  return false;
}

std::string FoldNameCase(std::string_view utf8) {
  return std::string(utf8);
}

}  // namespace brenfold::platform
