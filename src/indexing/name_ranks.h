// Each entry's place in the order of names, as the searchable page sorts by name: the
// user's collation with numbers compared as numbers, equal names in found order, each name
// compared as the page shows it. Made on a thread of its own while the page's entries are
// written, since nothing needs it before the page's tail.
#pragma once

#include <cstdint>
#include <exception>
#include <vector>

#include "indexing/page_form.h"
#include "platform/thread_start.h"

namespace brenfold {

class NameRanks {
 public:
  // Starts ranking the run's found list (on the caller's thread where no other starts).
  explicit NameRanks(const PageRun& run);
  ~NameRanks();
  NameRanks(const NameRanks&) = delete;
  NameRanks& operator=(const NameRanks&) = delete;

  // The ranks by found-list position, once made; rethrows what the ranking let out.
  const std::vector<std::uint32_t>& Get();

 private:
  void Rank(const PageRun& run);

  std::vector<std::uint32_t> ranks_;
  std::exception_ptr failure_;
  platform::Thread thread_;
};

}  // namespace brenfold
