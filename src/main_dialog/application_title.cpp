#include "main_dialog/application_title.h"

#include "platform/code_page.h"

namespace brenfold {

std::string TitleFromExecutable(std::string_view executable_path, std::string_view name_ends,
                                LowerCase lower_case) {
  // Separators, colons and dots are ASCII, which UTF-8 never uses inside a character.
  const std::size_t last_end = executable_path.find_last_of(name_ends);
  std::string_view name =
      last_end == std::string_view::npos ? executable_path : executable_path.substr(last_end + 1);
  name = name.substr(0, name.find('.'));
  if (name.empty()) return {};
  const std::size_t first = NextUtf8(name, 0).length;
  return std::string(name.substr(0, first)) + lower_case(name.substr(first));
}

}  // namespace brenfold
