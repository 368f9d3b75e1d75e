// The bound on page text made ahead of the page: what it counts, who may go past it and who
// waits, and in which order room is given.
#include "indexing/text_budget.h"

#include <gtest/gtest.h>

#include <thread>

namespace brenfold {
namespace {

TEST(TextBudget, CountsReservationsAndTextsAndLetsOnlyTheOldestChunkPastItsBound) {
  TextBudget budget(100, 30, 50);
  std::int64_t reserved = 0;
  std::int64_t first = 0;   // what the budget counts of chunk 0's text
  std::int64_t second = 0;  // of chunk 1's
  ASSERT_TRUE(budget.TryReserve(1, reserved));
  ASSERT_TRUE(budget.TryReserve(2, reserved));
  ASSERT_TRUE(budget.TryReserve(3, reserved));
  EXPECT_EQ(budget.held(), 90);
  EXPECT_FALSE(budget.TryReserve(4, reserved));  // 120 would not fit
  EXPECT_EQ(budget.held(), 90);
  EXPECT_TRUE(budget.TryReserve(0, reserved));  // the oldest: the page waits for it
  EXPECT_EQ(budget.held(), 120);
  // Texts count as they grow; a chunk made gives its reservation back.
  budget.Count(second, 50);
  EXPECT_EQ(second, 50);
  budget.Count(second, 50);
  EXPECT_EQ(budget.held(), 170);
  budget.Settle(30);
  budget.Settle(30);
  budget.Settle(30);
  EXPECT_EQ(budget.held(), 80);
  EXPECT_TRUE(budget.Tight());
  std::int64_t room = -1;
  EXPECT_TRUE(budget.Proceed(2, 10, 10, room));  // within the bound, taking nothing: no text seen
  EXPECT_EQ(room, 0);
  // Chunk 0 is in the page and its text let go; chunk 1 is the oldest now.
  budget.Written(0, first, 0);
  EXPECT_EQ(budget.held(), 80);
  EXPECT_TRUE(budget.TryReserve(1, reserved));  // past the bound: 110
  EXPECT_FALSE(budget.TryReserve(2, reserved));
  // Chunk 1's slot keeps its room for the next chunk: it still counts.
  budget.Written(1, second, 64);
  EXPECT_EQ(budget.held(), 124);
}

// Room freed goes to the earliest chunk waiting, and a stopped run waits no more.
TEST(TextBudget, RoomGoesToTheEarliestChunkAndAStopEndsEveryWait) {
  TextBudget budget(100, 40, 50);
  std::int64_t reserved = 0;
  std::int64_t slot = 0;
  ASSERT_TRUE(budget.TryReserve(1, reserved));
  ASSERT_TRUE(budget.TryReserve(2, reserved));
  bool late = true;
  bool early = false;
  std::int64_t far_reserved = 0;
  std::thread far([&] { late = budget.Reserve(9, far_reserved); });
  while (budget.waiting() < 1) std::this_thread::yield();
  std::int64_t near_reserved = 0;
  std::thread near([&] { early = budget.Reserve(5, near_reserved); });
  while (budget.waiting() < 2) std::this_thread::yield();
  budget.Settle(40);  // one reservation given back: room for one
  budget.Written(0, slot, 0);
  near.join();
  EXPECT_TRUE(early);
  EXPECT_EQ(budget.waiting(), 1u);
  budget.Stop();
  far.join();
  EXPECT_FALSE(late);
}

// An entry's text makes later reservations take room for as much, up to the most an entry
// may take there: a thousand chunks under way cannot each go past the bound by an entry.
TEST(TextBudget, ReservationsMakeRoomForTheLargestEntrySeen) {
  TextBudget budget(100, 10, 50);
  std::int64_t reserved = 0;
  ASSERT_TRUE(budget.TryReserve(1, reserved));
  EXPECT_EQ(reserved, 10);
  budget.Saw(30);
  budget.Saw(20);  // smaller: no change
  ASSERT_TRUE(budget.TryReserve(2, reserved));
  EXPECT_EQ(reserved, 40);
  EXPECT_EQ(budget.held(), 50);
  budget.Saw(500);  // past the most an entry takes here: that most
  ASSERT_TRUE(budget.TryReserve(0, reserved));
  EXPECT_EQ(reserved, 60);
  EXPECT_EQ(budget.held(), 110);
  std::int64_t further = 0;
  EXPECT_FALSE(budget.TryReserve(3, further));
  EXPECT_EQ(budget.held(), 110);
  budget.Settle(40);
  budget.Settle(10);
  EXPECT_EQ(budget.held(), 60);
  // A further entry takes room for what its text grows by for the largest text seen, before
  // it is made: none where that fits, else the text's capacity doubled or what it needs;
  // none once the text holds the most an entry may take there.
  struct Case {
    std::size_t size, capacity;
    std::int64_t room;
  };
  for (const Case& c :
       {Case{0, 64, 0}, Case{0, 20, 30}, Case{10, 45, 45}, Case{40, 30, 30}, Case{40, 50, 0}}) {
    std::int64_t room = -1;
    EXPECT_TRUE(budget.Proceed(0, c.size, c.capacity, room));
    EXPECT_EQ(room, c.room) << c.size << " in " << c.capacity;
    EXPECT_EQ(budget.held(), 60 + c.room);
    budget.Settle(room);
    EXPECT_EQ(budget.held(), 60);
  }
}

}  // namespace
}  // namespace brenfold
