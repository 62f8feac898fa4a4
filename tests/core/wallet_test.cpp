// The run's wallet and its incomes: what is credited, what a purchase takes
// and what it refuses.
#include <gtest/gtest.h>

#include <climits>

#include "core/game_state.h"
#include "core/tuning.h"
#include "platform/resources/resources.h"

namespace {

TEST(WalletTest, SpendsWhatItHoldsAndRefusesTheRestWithoutChange) {
  struct Case {
    int balance;
    int price;
    bool bought;
    int left;
  };
  // The edge is the price equal to the balance: it is bought and leaves 0. A price of 0 is a
  // purchase even with an empty wallet. A refusal leaves the balance whole, with no part payment.
  const Case cases[] = {
      {100, 40, true, 60},
      {100, 100, true, 0},
      {100, 101, false, 100},
      {0, 1, false, 0},
      {0, 0, true, 0},
      {50, -5, false, 50},  // a negative price is no purchase
      {INT_MAX, INT_MAX, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + " - " + std::to_string(c.price));
    Wallet w;
    w.Reset(c.balance);
    // Asked before spending, because the purchase changes the answer: with 100 held and a price of
    // 100 it would be false afterwards.
    EXPECT_EQ(w.CanAfford(c.price), c.bought);
    EXPECT_EQ(w.Spend(c.price), c.bought);
    EXPECT_EQ(w.Balance(), c.left);
  }
}

TEST(WalletTest, CreditsHoldInTheIntRangeAndIgnoreWhatIsNoGain) {
  Wallet w;
  w.Credit(5);
  w.Credit(0);
  w.Credit(-3);
  EXPECT_EQ(w.Balance(), 5);
  // 5 + INT_MAX does not fit an int, so the credit is cut to what still fits.
  w.Credit(INT_MAX);
  EXPECT_EQ(w.Balance(), INT_MAX);
  w.Reset(-7);
  EXPECT_EQ(w.Balance(), 0) << "a wallet never holds a debt";
}

TEST(GameStateTest, AnIncomeIsPaidInTheRoundCreditedAndCountedForTheWorld) {
  struct Case {
    int round;
    int base;
    int paid;
  };
  // Each round after the first adds half the base, rounded down: 7 in round 2 is 10.5, paid as 10.
  // Round 0 pays as round 1. Round 5000 pays what round 1000 would, 2 + 999 = 1001.
  const Case cases[] = {{1, 7, 7}, {2, 7, 10}, {3, 7, 14}, {0, 7, 7}, {5000, 2, 1001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.round);
    GameState st;
    st.round = c.round;
    // Starting above zero shows that both totals are added to, not overwritten.
    st.wallet.Reset(100);
    st.worldEarned = 3;
    EXPECT_EQ(st.Earn(c.base), c.paid);
    EXPECT_EQ(st.wallet.Balance(), 100 + c.paid);
    EXPECT_EQ(st.worldEarned, 3 + c.paid);
  }
  GameState st;
  st.Receive(40);  // away earnings are not raised by the round
  st.round = 3;
  st.Receive(40);
  EXPECT_EQ(st.wallet.Balance(), 80);
  EXPECT_EQ(st.worldEarned, 80);
}

// The shipped numbers are the game's: every one is in the data file.
TEST(TuningTest, TheShippedFileHoldsEveryNumber) {
  const std::optional<engine::Json> data = engine::Resources::LoadJson(kTuningPath);
  ASSERT_TRUE(data.has_value());
  Tuning t;
  // Read returns the names it could not take, so an empty list means the file has them all.
  EXPECT_TRUE(t.Read(*data).empty());
  EXPECT_EQ(t.coinValue, 50);
  EXPECT_FLOAT_EQ(t.workerBasicSpeed, 1.9f);
  EXPECT_EQ(Tuning::Shipped().playerLoadCapacity, t.playerLoadCapacity);
}

TEST(TuningTest, ANumberMissingOrOfTheWrongKindIsNamedAndKeepsItsValue) {
  Tuning t;
  t.coinValue = 9;
  t.soilThickness = 0.5f;
  const engine::Json data = {{"coinValue", "fifty"}, {"sellPrice", 2}};
  const std::vector<std::string> missing = t.Read(data);
  // Only sellPrice is taken, and coinValue counts as missing for being a text. A further number
  // read by Tuning raises this count.
  EXPECT_EQ(missing.size(), 19u);
  EXPECT_NE(std::find(missing.begin(), missing.end(), "coinValue"), missing.end());
  EXPECT_EQ(std::find(missing.begin(), missing.end(), "sellPrice"), missing.end());
  EXPECT_EQ(t.coinValue, 9);
  EXPECT_EQ(t.sellPrice, 2);
  EXPECT_FLOAT_EQ(t.soilThickness, 0.5f);
}

}  // namespace
