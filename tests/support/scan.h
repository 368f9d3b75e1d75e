// A whole scan of a text folder by one variant, on POSIX path rules, its entries in the
// order found.
#pragma once

#include <string>
#include <vector>

#include "indexing/find_text_files.h"
#include "support/core.h"

namespace brenfold::testing {

using Found = std::vector<std::string>;

inline Found Scan(const Variant& variant, platform::FileSystem& file_system,
                  const std::string& folder) {
  const Core core(variant, file_system);
  Found found;
  FindTextFiles(core, folder, "", found);
  return found;
}

}  // namespace brenfold::testing
