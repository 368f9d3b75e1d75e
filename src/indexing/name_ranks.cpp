/*
 * Ranks the found list by shown name, on a second thread where one starts; joining it is what lets
 * ranks_ and failure_ be read without a lock.
 */
#include "indexing/name_ranks.h"

#include <string>
#include <string_view>

#include "indexing/text_rules.h"
#include "platform/name_text.h"
#include "platform/thread_start.h"

namespace brenfold {

NameRanks::NameRanks(const PageRun& run) {
  // The thread reads `run` by reference, so `run` must outlive it.
  thread_ = platform::TryStartThread([this, &run] { Rank(run); });
  if (!thread_.joinable()) Rank(run);
}

NameRanks::~NameRanks() {
  if (thread_.joinable()) thread_.join();
}

const std::vector<std::uint32_t>& NameRanks::Get() {
  // Only the first call waits; later ones find nothing to join.
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  return ranks_;
}

// A name in the locale's code page is compared as its characters.
void NameRanks::Rank(const PageRun& run) {
  try {
    const PathRules& rules = run.context.path_rules;
    const CodePage& code_page = run.context.code_page;
    std::vector<std::string> converted;
    // For UTF-8, `converted` stays empty and the names are compared as they stand.
    if (!code_page.is_utf8()) {
      // The code page is the page writers' too: this thread converts with a copy of its own.
      const CodePage own = code_page.Clone();
      converted.reserve(run.found.size());
      for (std::size_t i = 0; i < run.found.size(); ++i) {
        converted.push_back(NameToUtf8(own, ShownNameOf(rules, run.found[i]), rules.separator));
      }
    }
    const std::vector<std::uint32_t> order = run.context.collation.WithNumbers().Order(
        run.found.size(),
        [&](std::size_t i) {
          return converted.empty() ? ShownNameOf(rules, run.found[i])
                                   : std::string_view(converted[i]);
        },
        MostThreads(run.context));
    ranks_.resize(order.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
      // Turns the order inside out: order {2, 0, 1} gives ranks {1, 2, 0}.
      ranks_[order[place]] = static_cast<std::uint32_t>(place);
    }
  } catch (...) {
    // Held for Get to rethrow, even when Rank ran in the constructor.
    failure_ = std::current_exception();
  }
}

}  // namespace brenfold
