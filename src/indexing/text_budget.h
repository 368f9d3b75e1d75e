// The bytes of page text made ahead of the page's own thread, bounded however many threads
// make it: each chunk under way takes a reservation first, for the entry it makes (what it
// holds besides its text, and room for a text as large as the largest seen), each further
// entry room for what its text grows by, and what the chunks' texts hold counts as they
// grow. A maker waits while the budget is used, but for the one making the oldest chunk not
// yet written, so that the page always moves on and frees some.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace brenfold {

class TextBudget {
 public:
  // `most` bytes held in all, `per_chunk` reserved for each chunk under way besides room
  // for an entry's text of up to `most_entry` bytes.
  TextBudget(std::int64_t most, std::int64_t per_chunk, std::int64_t most_entry)
      : most_(most), per_chunk_(per_chunk), most_entry_(most_entry) {}

  // Takes the reservation for chunk `chunk`, which `reserved` holds then, if the budget has
  // room for it, or the chunk is the oldest not yet written; false otherwise.
  bool TryReserve(std::size_t chunk, std::int64_t& reserved) {
    reserved = Reservation();
    return Try(chunk, reserved);
  }
  // The same, waiting for room, which goes to the earliest chunks first; false once stopped.
  bool Reserve(std::size_t chunk, std::int64_t& reserved) {
    reserved = Reservation();
    return Wait(chunk, reserved);
  }
  // Before each further entry of a chunk that holds its reservation, whose text holds `size`
  // bytes in `capacity`: waits as Reserve() does for room for what the text grows by to
  // take an entry as large as the largest seen (nothing while that fits), and takes it
  // into `room` until the entry's text is counted (Settle); false once stopped.
  bool Proceed(std::size_t chunk, std::size_t size, std::size_t capacity, std::int64_t& room) {
    room = Growth(size, capacity);
    return Wait(chunk, room);
  }
  // An entry's text took `bytes`: later reservations make room for as much (up to
  // `most_entry`), so that a thousand chunks under way cannot each go past the bound by
  // an entry of long lines.
  void Saw(std::size_t bytes);
  // Counts the chunk's text, which `accounted` counted, as `capacity` bytes now.
  void Count(std::int64_t& accounted, std::size_t capacity);
  // The chunk is made, or the entry: gives back its reservation, or its room.
  void Settle(std::int64_t reserved) { held_.fetch_sub(reserved, std::memory_order_relaxed); }
  // From the page's thread: chunk `written` is in the page, and the text of its slot, which
  // `accounted` counted, holds `capacity` bytes now (0 when let go).
  void Written(std::size_t written, std::int64_t& accounted, std::size_t capacity);
  // Whether a slot should let its text go rather than keep its room for the next chunk.
  bool Tight() const { return held_.load(std::memory_order_relaxed) > most_ / 2; }
  void Stop();

  std::int64_t held() const { return held_.load(); }
  std::size_t waiting() const { return waiting_.load(); }

 private:
  std::int64_t Largest() const { return largest_entry_.load(std::memory_order_relaxed); }
  std::int64_t Reservation() const { return per_chunk_ + Largest(); }
  // What a text of `size` bytes in `capacity` grows by to take the largest entry seen: a
  // string doubles its capacity. A chunk's text grows no further than an entry may take.
  std::int64_t Growth(std::size_t size, std::size_t capacity) const {
    const std::int64_t needed = std::min(static_cast<std::int64_t>(size) + Largest(), most_entry_);
    const auto held = static_cast<std::int64_t>(capacity);
    return needed <= held ? 0 : std::max(needed, 2 * held) - held;
  }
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
  const std::int64_t most_entry_;
  std::atomic<std::int64_t> largest_entry_{0};
  std::atomic<std::int64_t> held_{0};
  std::atomic<std::size_t> oldest_{0};  // the first chunk not yet written
  std::mutex mutex_;
  std::vector<Waiter*> waiters_;  // by chunk; guarded by mutex_
  std::atomic<std::size_t> waiting_{0};
  bool stopped_ = false;
};

}  // namespace brenfold
