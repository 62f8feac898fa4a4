// What the workers earn while the game is closed, by the wall clock.
#include "economy/away_earnings.h"

#include <gtest/gtest.h>

#include <limits>

#include "characters/cur_attribute.h"
#include "economy/structure.h"
#include "support/game_services.h"

namespace {

constexpr int64_t kSaved = 1800000000;  // 2027-01-15
constexpr int64_t kHour = 3600;

TEST(AwayEarnings, OnlyTimeThatMakesSenseCountsAndNeverMoreThanTheCap) {
  struct Case {
    const char* what;
    int64_t savedAt, now, counted;
  };
  // The limits are tested from both sides: one second under the cap counts in full, one second
  // under the minimum counts as nothing. With INT64_MIN and INT64_MAX the plain difference
  // overflows, so an impossible save time has to be refused before anything is subtracted.
  const Case cases[] = {
      {"an hour away", kSaved, kSaved + kHour, kHour},
      {"just under the cap", kSaved, kSaved + away::kCapSeconds - 1, away::kCapSeconds - 1},
      {"a clock set far forward", kSaved, kSaved + 100 * kHour, away::kCapSeconds},
      {"a clock set back", kSaved, kSaved - kHour, 0},
      {"the same second", kSaved, kSaved, 0},
      {"a restart, not an absence", kSaved, kSaved + away::kMinSeconds - 1, 0},
      {"a save without the time (an older save)", 0, kSaved, 0},
      {"a save from the far past", 1000, kSaved, 0},
      {"a save from the future", kSaved + 1000 * kHour, kSaved, 0},
      {"a run with no clock", kSaved, 0, 0},
      {"a negative time", -kHour, kSaved, 0},
      {"the ends of the range", INT64_MIN, INT64_MAX, 0},
      {"a save at the earliest time, an absence at the end of time", away::kEarliestSaveTime,
       INT64_MAX, away::kCapSeconds},
  };
  for (const Case& c : cases)
    EXPECT_EQ(away::CountedSeconds(c.savedAt, c.now), c.counted) << c.what;
}

TEST(AwayEarnings, AnHourWithOneNewWorkerOnTheCheapestStructureEarnsAtLeastFiveHundred) {
  testing_support::ResetGameServices();
  // The first mine's first structure pays 2 an item; a new worker carries the
  // basic load of grade 1.
  const double rate = away::WorkerIncomePerSecond(CurAttribute(1).loadCapacity, 2);
  // 500 coins in 3600 s means that the rate times the share must come to about 0.139 a second or
  // more; lowering either in tuning can break this.
  EXPECT_GE(away::Earned(away::CountedSeconds(kSaved, kSaved + kHour), rate), 500);
  // A hundred hours earn what the cap earns, and the cap is the most there is.
  const int cap = away::Earned(away::kCapSeconds, rate);
  EXPECT_EQ(away::Earned(away::CountedSeconds(kSaved, kSaved + 100 * kHour), rate), cap);
  EXPECT_LE(away::Earned(away::CountedSeconds(kSaved, kSaved + 10000 * kHour), rate), cap);
  testing_support::ResetGameServices();
}

TEST(AwayEarnings, EarningsAreAShareOfTheIncomeAndHoldAtTheEndsOfTheRange) {
  EXPECT_EQ(away::Earned(1000, 1.0), static_cast<int>(1000 * away::kShare));
  EXPECT_EQ(away::Earned(0, 5.0), 0);
  EXPECT_EQ(away::Earned(1000, 0.0), 0);
  EXPECT_EQ(away::Earned(1000, -3.0), 0);
  // NaN compares false with everything, so a check for a rate of zero or less does not catch it by
  // itself.
  EXPECT_EQ(away::Earned(1000, std::numeric_limits<double>::quiet_NaN()), 0);
  // Far beyond an int, and converting such a double directly is undefined in C++, so the amount
  // must be limited before the conversion.
  EXPECT_EQ(away::Earned(away::kCapSeconds, 1e12), INT32_MAX);
  EXPECT_EQ(away::WorkerIncomePerSecond(0, 5), 0.0);
  EXPECT_EQ(away::WorkerIncomePerSecond(10, -5), 0.0);
}

TEST(AwayEarnings, WorkersDeliverToTheStructureTheirLevelHasReached) {
  std::vector<StructureInfo> town(3);
  town[0].structurePrice = 10;
  town[0].perMoneyReward = 2;
  town[1].structurePrice = 20;
  town[1].perMoneyReward = 3;
  town[2].structurePrice = 0;  // the sell area takes items without end
  town[2].perMoneyReward = 1;
  struct Case {
    int delivered, reward;
  };
  // Prices add up along the town: the first structure is full at 10 items and the second at 10 +
  // 20 = 30. Item 10 therefore already earns the second reward, and from 30 on the last structure,
  // whose price is 0, takes everything.
  for (Case c : {Case{0, 2}, Case{9, 2}, Case{10, 3}, Case{29, 3}, Case{30, 1}, Case{5000, 1}})
    EXPECT_EQ(away::RewardAt(town, c.delivered), c.reward) << c.delivered;
  EXPECT_EQ(away::RewardAt({}, 3), 0);
}

// Seconds are cut off, not rounded, so 45 min 59 s reads as 45 min. Minutes after an hour get two
// digits, and a negative duration reads as zero.
TEST(AwayEarnings, DurationsReadAsHoursAndMinutes) {
  EXPECT_EQ(away::DurationText(60), "1 min");
  EXPECT_EQ(away::DurationText(45 * 60 + 59), "45 min");
  EXPECT_EQ(away::DurationText(2 * kHour + 5 * 60), "2 h 05 min");
  EXPECT_EQ(away::DurationText(away::kCapSeconds), "3 h 00 min");
  EXPECT_EQ(away::DurationText(-5), "0 min");
}

}  // namespace
