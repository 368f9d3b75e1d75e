// What collation does the same way on every platform; the comparison itself is the
// platform's (platform/collation_*.cpp).
#include "indexing/collation.h"

#include <string_view>
#include <utility>

namespace brenfold {

void Collation::Sort(std::vector<std::string>& names, std::size_t skip) const {
  if (names.size() < 2) return;
  std::vector<std::string_view> views;
  views.reserve(names.size());
  for (const std::string& name : names) views.push_back(std::string_view(name).substr(skip));
  const std::vector<std::uint32_t> order = Order(views);
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (std::uint32_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

}  // namespace brenfold
