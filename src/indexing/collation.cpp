// The order of names, made the same way on every platform from the comparison and the
// sort keys of the platform's collator.
#include "indexing/collation.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/system_locale.h"
#include "platform/thread_start.h"

namespace brenfold {

namespace {

// Fewer names than this a thread are sorted on fewer threads: starting one costs more
// than it spares.
constexpr std::size_t kNamesPerThread = 16384;

// Runs task(0) ... task(tasks - 1) on up to `threads` threads, the caller's among them,
// and rethrows the first thing a task lets out once all have ended. Fewer threads start
// where the system has no more to give.
template <typename Task>
void RunTasks(std::size_t tasks, std::size_t threads, const Task& task) {
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::exception_ptr failure;
  const auto work = [&] {
    try {
      for (std::size_t i; (i = next++) < tasks;) task(i);
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      next = tasks;
    }
  };
  std::vector<platform::Thread> helpers;
  helpers.reserve(std::min(threads, tasks));
  for (std::size_t i = 1; i < threads && i < tasks; ++i) {
    platform::Thread helper = platform::TryStartThread(work, platform::kWorkerStack);
    if (!helper.joinable()) break;
    helpers.push_back(std::move(helper));
  }
  work();
  for (platform::Thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

Collation Collation::FromEnvironment() {
  return ForLocale(platform::ReadSystemLocale().collation_locale);
}

Collation Collation::ForLocale(std::string_view locale) {
  return Collation(platform::Collator(locale));
}

std::vector<std::uint32_t> Collation::Order(const std::vector<std::string_view>& names) const {
  return Order(
      names.size(), [&names](std::size_t i) { return names[i]; }, 1);
}

// Each thread makes the keys of one part of the names and sorts that part; the sorted
// parts are then merged in pairs, each merge cut into pieces for all threads, until one
// is left. Names with equal keys keep their order, as a sort on one thread keeps it.
std::vector<std::uint32_t> Collation::Order(std::size_t count, const NameAt& name_at,
                                            unsigned threads) const {
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  if (count < 2) return order;
  const std::size_t parts =
      std::clamp<std::size_t>(count / kNamesPerThread, 1, std::max(threads, 1u));
  const std::size_t part_size = (count + parts - 1) / parts;
  std::vector<platform::SortKeys> keys(parts);
  // One collation a part, for the part's own thread and later for one task at a time.
  std::vector<std::optional<Collation>> clones(parts);
  const auto collation_for = [&](std::size_t task) -> const Collation& {
    return parts == 1 ? *this : *clones[task];
  };

  const auto key_of = [&keys, part_size](std::uint32_t i) {
    const platform::SortKeys& part = keys[i / part_size];
    const std::size_t j = i % part_size;
    const std::uint32_t begin = j == 0 ? 0 : part.ends[j - 1];
    return std::string_view(part.bytes).substr(begin, part.ends[j] - begin);
  };
  const auto less_for = [&](const Collation& collation) {
    return [&](std::uint32_t a, std::uint32_t b) {
      const int by_key = key_of(a).compare(key_of(b));
      if (by_key != 0) return by_key < 0;
      if (keys[a / part_size].ties_compared) {
        const int by_collation = collation.Compare(name_at(a), name_at(b));
        if (by_collation != 0) return by_collation < 0;
      }
      return a < b;
    };
  };

  RunTasks(parts, parts, [&](std::size_t part) {
    if (parts > 1) clones[part].emplace(Clone());
    const Collation& collation = collation_for(part);
    const std::size_t begin = part * part_size;
    const std::size_t end = std::min(count, begin + part_size);
    collation.collator_.MakeSortKeys(name_at, begin, end, keys[part]);
    std::sort(order.begin() + begin, order.begin() + end, less_for(collation));
  });

  if (parts > 1) {
    std::vector<std::size_t> bounds;
    for (std::size_t part = 0; part < parts; ++part) bounds.push_back(part * part_size);
    bounds.push_back(count);
    std::vector<std::uint32_t> merged(count);
    while (bounds.size() > 2) {
      const std::size_t runs = bounds.size() - 1;
      const std::size_t groups = (runs + 1) / 2;  // a pair of runs, or the last run alone
      const std::size_t pieces = std::max<std::size_t>(1, parts / groups);
      const std::uint32_t* from = order.data();
      std::uint32_t* to = merged.data();
      RunTasks(groups * pieces, parts, [&](std::size_t task) {
        const auto less = less_for(collation_for(task));
        const std::size_t group = task / pieces;
        const std::size_t piece = task % pieces;
        const std::size_t lo = bounds[2 * group];
        const std::size_t mid = bounds[2 * group + 1];
        const std::size_t hi = 2 * group + 2 <= runs ? bounds[2 * group + 2] : mid;
        const std::uint32_t* a = from + lo;
        const std::uint32_t* b = from + mid;
        const std::size_t a_size = mid - lo;
        const std::size_t b_size = hi - mid;
        // How many of the first `taken` merged come from a.
        const auto from_a = [&](std::size_t taken) {
          std::size_t low = taken > b_size ? taken - b_size : 0;
          std::size_t high = std::min(taken, a_size);
          while (low < high) {
            const std::size_t i = low + (high - low) / 2;
            if (less(b[taken - i - 1], a[i])) {
              high = i;
            } else {
              low = i + 1;
            }
          }
          return low;
        };
        const std::size_t first = (hi - lo) * piece / pieces;
        const std::size_t last = (hi - lo) * (piece + 1) / pieces;
        const std::size_t a_first = from_a(first);
        const std::size_t a_last = from_a(last);
        std::merge(a + a_first, a + a_last, b + (first - a_first), b + (last - a_last),
                   to + lo + first, less);
      });
      order.swap(merged);
      std::vector<std::size_t> joined;
      for (std::size_t i = 0; i < bounds.size(); i += 2) joined.push_back(bounds[i]);
      if (joined.back() != count) joined.push_back(count);
      bounds = std::move(joined);
    }
  }

  bool check = false;
  for (const platform::SortKeys& part : keys) check = check || part.check;
  std::vector<platform::SortKeys>().swap(keys);
  // Where the keys may not order as the comparison does, the order is checked, one
  // comparison a name, and made by comparisons should it differ.
  if (check) {
    std::atomic<bool> sorted{true};
    RunTasks(parts, parts, [&](std::size_t part) {
      const Collation& collation = collation_for(part);
      const std::size_t begin = std::max<std::size_t>(1, part * part_size);
      const std::size_t end = std::min(count, (part + 1) * part_size);
      for (std::size_t i = begin; i < end && sorted; ++i) {
        if (collation.Compare(name_at(order[i]), name_at(order[i - 1])) < 0) sorted = false;
      }
    });
    if (!sorted) {
      std::iota(order.begin(), order.end(), 0);
      std::sort(order.begin(), order.end(), [this, &name_at](std::uint32_t a, std::uint32_t b) {
        const int by_collation = Compare(name_at(a), name_at(b));
        return by_collation != 0 ? by_collation < 0 : a < b;
      });
    }
  }
  return order;
}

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
