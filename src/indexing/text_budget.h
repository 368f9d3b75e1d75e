// The bytes of page text made ahead of the page's own thread, bounded however many threads
// make it: each chunk under way takes a reservation first, for the entry it makes, and what
// the chunks' texts hold counts as they grow. A maker waits while the budget is used, but for
// the one making the oldest chunk not yet written, so that the page always moves on and
// frees some.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace brenfold {

class TextBudget {
 public:
  // `most` bytes held in all, `per_chunk` reserved for each chunk under way.
  TextBudget(std::int64_t most, std::int64_t per_chunk) : most_(most), per_chunk_(per_chunk) {}

  // Takes the reservation for chunk `chunk` if the budget has room for it, or the chunk is
  // the oldest not yet written; false otherwise.
  bool TryReserve(std::size_t chunk) { return Try(chunk, per_chunk_); }
  // The same, waiting for room, which goes to the earliest chunks first; false once stopped.
  bool Reserve(std::size_t chunk) { return Wait(chunk, per_chunk_); }
  // Before each further entry of a chunk that holds its reservation: waits while the budget
  // is used as Reserve() does, taking nothing; false once stopped.
  bool Proceed(std::size_t chunk) { return Wait(chunk, 0); }
  // Counts the chunk's text, which `accounted` counted, as `capacity` bytes now.
  void Count(std::int64_t& accounted, std::size_t capacity);
  // The chunk is made: gives back its reservation.
  void Settle() { held_.fetch_sub(per_chunk_, std::memory_order_relaxed); }
  // From the page's thread: chunk `written` is in the page, and the text of its slot, which
  // `accounted` counted, holds `capacity` bytes now (0 when let go).
  void Written(std::size_t written, std::int64_t& accounted, std::size_t capacity);
  // Whether a slot should let its text go rather than keep its room for the next chunk.
  bool Tight() const { return held_.load(std::memory_order_relaxed) > most_ / 2; }
  void Stop();

  std::int64_t held() const { return held_.load(); }
  std::size_t waiting() const { return waiting_.load(); }

 private:
  bool Try(std::size_t chunk, std::int64_t amount);
  bool Wait(std::size_t chunk, std::int64_t amount);
  // A maker waiting for room, woken alone: the one whose chunk comes to be the oldest, and
  // the earliest one at a time while there is room, so that a thousand waiting makers are
  // not all woken for the room of a few.
  struct Waiter {
    std::size_t chunk;
    std::int64_t amount;
    std::condition_variable ready;
  };
  // With mutex_ held: wakes the first waiter where there is room.
  void PassOn();

  const std::int64_t most_;
  const std::int64_t per_chunk_;
  std::atomic<std::int64_t> held_{0};
  std::atomic<std::size_t> oldest_{0};  // the first chunk not yet written
  std::mutex mutex_;
  std::vector<Waiter*> waiters_;  // by chunk; guarded by mutex_
  std::atomic<std::size_t> waiting_{0};
  bool stopped_ = false;
};

}  // namespace brenfold
