// The indexing core set up for one variant, with a code page, a collation and path rules
// named by the test so that nothing depends on the machine's locale or platform. Lead bytes
// come with the code page for brenfold-legacy, as the programs set them up.
#pragma once

#include <string_view>

#include "indexing/core_setup.h"

namespace brenfold::testing {

class Core : public CoreSetUp {
 public:
  Core(const Variant& variant, platform::FileSystem& file_system,
       std::string_view charset = "UTF-8", std::string_view locale = "en_US.UTF-8",
       const platform::PathRules& rules = platform::kPosixPathRules)
      : CoreSetUp(variant, file_system, charset, locale, rules) {}

  // How many threads the scan and the page writer use (1 unless set).
  Core& threads(unsigned count, unsigned while_disk_waits = 0) {
    set_threads(count, while_disk_waits);
    return *this;
  }
};

}  // namespace brenfold::testing
