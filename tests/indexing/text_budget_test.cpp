// The bound on page text made ahead of the page: what it counts, who may go past it and who
// waits, and in which order room is given.
#include "indexing/text_budget.h"

#include <gtest/gtest.h>

#include <thread>

namespace brenfold {
namespace {

TEST(TextBudget, CountsReservationsAndTextsAndLetsOnlyTheOldestChunkPastItsBound) {
  TextBudget budget(100, 30);
  std::int64_t first = 0;   // what the budget counts of chunk 0's text
  std::int64_t second = 0;  // of chunk 1's
  ASSERT_TRUE(budget.TryReserve(1));
  ASSERT_TRUE(budget.TryReserve(2));
  ASSERT_TRUE(budget.TryReserve(3));
  EXPECT_EQ(budget.held(), 90);
  EXPECT_FALSE(budget.TryReserve(4));  // 120 would not fit
  EXPECT_EQ(budget.held(), 90);
  EXPECT_TRUE(budget.TryReserve(0));  // the oldest: the page waits for it
  EXPECT_EQ(budget.held(), 120);
  // Texts count as they grow; a chunk made gives its reservation back.
  budget.Count(second, 50);
  EXPECT_EQ(second, 50);
  budget.Count(second, 50);
  EXPECT_EQ(budget.held(), 170);
  budget.Settle();
  budget.Settle();
  budget.Settle();
  EXPECT_EQ(budget.held(), 80);
  EXPECT_TRUE(budget.Tight());
  EXPECT_TRUE(budget.Proceed(2));  // within the bound, taking nothing
  // Chunk 0 is in the page and its text let go; chunk 1 is the oldest now.
  budget.Written(0, first, 0);
  EXPECT_EQ(budget.held(), 80);
  EXPECT_TRUE(budget.TryReserve(1));  // past the bound: 110
  EXPECT_FALSE(budget.TryReserve(2));
  // Chunk 1's slot keeps its room for the next chunk: it still counts.
  budget.Written(1, second, 64);
  EXPECT_EQ(budget.held(), 124);
}

// Room freed goes to the earliest chunk waiting, and a stopped run waits no more.
TEST(TextBudget, RoomGoesToTheEarliestChunkAndAStopEndsEveryWait) {
  TextBudget budget(100, 40);
  std::int64_t slot = 0;
  ASSERT_TRUE(budget.TryReserve(1));
  ASSERT_TRUE(budget.TryReserve(2));
  bool late = true;
  bool early = false;
  std::thread far([&] { late = budget.Reserve(9); });
  while (budget.waiting() < 1) std::this_thread::yield();
  std::thread near([&] { early = budget.Reserve(5); });
  while (budget.waiting() < 2) std::this_thread::yield();
  budget.Settle();  // one reservation given back: room for one
  budget.Written(0, slot, 0);
  near.join();
  EXPECT_TRUE(early);
  EXPECT_EQ(budget.waiting(), 1u);
  budget.Stop();
  far.join();
  EXPECT_FALSE(late);
}

}  // namespace
}  // namespace brenfold
