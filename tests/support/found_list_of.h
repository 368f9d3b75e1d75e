// A found list of entry paths that a test spells out.
#pragma once

#include <string>
#include <vector>

#include "indexing/found_list.h"

namespace brenfold::testing {

inline FoundList FoundListOf(const std::vector<std::string>& entries) {
  FoundList found;
  for (const std::string& entry : entries) found.push_back(entry);
  return found;
}

}  // namespace brenfold::testing
