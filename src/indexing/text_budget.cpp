#include "indexing/text_budget.h"

#include <algorithm>

#include "platform/thread_start.h"

namespace brenfold {

bool TextBudget::Try(std::size_t chunk, std::int64_t amount) {
  // Most entries only look: threads that take nothing do not contend for the count.
  if (amount == 0) return held_.load(std::memory_order_relaxed) <= most_ || chunk == oldest_.load();
  const std::int64_t held = held_.fetch_add(amount, std::memory_order_relaxed) + amount;
  if (held <= most_ || chunk == oldest_.load()) return true;
  held_.fetch_sub(amount, std::memory_order_relaxed);
  return false;
}

bool TextBudget::Wait(std::size_t chunk, std::int64_t amount) {
  if (waiting_.load(std::memory_order_relaxed) == 0 && Try(chunk, amount)) return true;
  // A wait for room may be long, and most of a thousand makers wait.
  platform::LetGoOfIdleStack();
  std::unique_lock lock(mutex_);
  // Room goes to the chunks the page needs first: were it taken by those far ahead, the
  // page would wait for its next chunk made by one thread alone.
  Waiter me{chunk, amount, {}};
  waiters_.insert(std::upper_bound(waiters_.begin(), waiters_.end(), chunk,
                                   [](std::size_t c, const Waiter* w) { return c < w->chunk; }),
                  &me);
  ++waiting_;
  // Written() and Stop() change what is tried under the lock, so no wake-up is missed.
  me.ready.wait(lock, [&] {
    return stopped_ || ((waiters_.front() == &me || chunk == oldest_.load()) && Try(chunk, amount));
  });
  waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &me));
  --waiting_;
  PassOn();
  return !stopped_;
}

void TextBudget::PassOn() {
  if (!waiters_.empty() &&
      held_.load(std::memory_order_relaxed) + waiters_.front()->amount <= most_) {
    waiters_.front()->ready.notify_one();
  }
}

void TextBudget::Saw(std::size_t bytes) {
  const auto size = std::min(static_cast<std::int64_t>(bytes), most_entry_);
  std::int64_t largest = largest_entry_.load(std::memory_order_relaxed);
  while (size > largest &&
         !largest_entry_.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
  }
}

void TextBudget::Count(std::int64_t& accounted, std::size_t capacity) {
  const auto now = static_cast<std::int64_t>(capacity);
  if (now == accounted) return;
  held_.fetch_add(now - accounted, std::memory_order_relaxed);
  accounted = now;
}

void TextBudget::Written(std::size_t written, std::int64_t& accounted, std::size_t capacity) {
  const std::lock_guard lock(mutex_);
  Count(accounted, capacity);
  oldest_ = written + 1;
  for (Waiter* waiter : waiters_) {
    if (waiter->chunk == written + 1) waiter->ready.notify_one();
  }
  PassOn();
}

void TextBudget::Stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  for (Waiter* waiter : waiters_) waiter->ready.notify_one();
}

}  // namespace brenfold
