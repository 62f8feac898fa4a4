// Money brought into a new world goes into the miner, dearer grade by grade,
// and only a little change is kept: a new world's worker house is worked for.
#include "economy/carry_over.h"

#include <gtest/gtest.h>

#include "characters/cur_attribute.h"
#include "core/game_manager.h"
#include "economy/slave_house_fixture.h"
#include "items/ui_display.h"
#include "support/game_services.h"

namespace {
using economy_test::EconomyScene;

class CarryOverTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::ResetGameServices(); }
  void TearDown() override { testing_support::ResetGameServices(); }
};

TEST_F(CarryOverTest, MoneyBuysGradesEachDearerThanTheLastAndKeepsLittleChange) {
  struct Case {
    int money, grade;
    int wantGrade, wantMoney;
  };
  const Case cases[] = {
      {0, 1, 1, 0},             // nothing brought
      {-50, 1, 1, 0},           // a debt is not carried
      {150, 1, 1, 100},         // too little for a grade: change, at most 100
      {200, 1, 2, 0},           // exactly one grade
      {650, 1, 3, 50},          // 200 + 400
      {1400, 1, 4, 100},        // 200 + 400 + 600, 200 left of which 100 is kept
      {1400, 3, 5, 0},          // a stronger miner pays more: 600 + 800
      {1'000'000, 1, 12, 100},  // the grades end; the rest does not stay as money
      {5000, 8, 10, 100},       // 1,600 + 1,800
      {5000, 12, 12, 100},      // nothing left to buy
      {2147483647, 1, 12, 100},
      {300, 0, 2, 100},  // a grade of 0 counts as 1
  };
  for (const Case& c : cases) {
    const carry_over::Outcome o = carry_over::Convert(c.money, c.grade);
    EXPECT_EQ(o.grade, c.wantGrade) << c.money << " at grade " << c.grade;
    EXPECT_EQ(o.money, c.wantMoney) << c.money << " at grade " << c.grade;
  }
}

TEST_F(CarryOverTest, AMinersGradeRaisesItsLoadAndSpeedUpToTheirLimits) {
  const GameManager& gm = GameManager::Instance();
  struct Case {
    int grade;
    int capacity;
    float speed;
  };
  const Case cases[] = {
      {0, gm.tuning.playerLoadCapacity, gm.tuning.playerMovementSpeed},
      {1, gm.tuning.playerLoadCapacity, gm.tuning.playerMovementSpeed},
      {4, gm.tuning.playerLoadCapacity + 30, gm.tuning.playerMovementSpeed + 0.3f},
      {6, gm.tuning.playerLoadCapacity + 50, gm.tuning.playerMovementSpeed + 0.5f},
      {8, gm.tuning.playerLoadCapacity + 70, gm.tuning.playerMovementSpeed + 0.5f},
      {12, gm.tuning.playerLoadCapacity + 110, gm.tuning.playerMovementSpeed + 0.5f},
      {40, gm.tuning.playerLoadCapacity + 110, gm.tuning.playerMovementSpeed + 0.5f},
  };
  for (const Case& c : cases) {
    CurAttribute a(c.grade);
    carry_over::ApplyMinerGrade(a);
    EXPECT_EQ(a.loadCapacity, c.capacity) << c.grade;
    EXPECT_NEAR(a.curMoveSpeed, c.speed, 1e-5f) << c.grade;
  }
}

TEST_F(CarryOverTest, TheNoteSaysWhatTheMoneyBecame) {
  EXPECT_EQ(carry_over::Note(1400, {4, 100}), "1,400 COINS MADE YOUR MINER GRADE 4");
  EXPECT_EQ(carry_over::Note(150, {1, 100}), "150 COINS MADE YOUR MINER GRADE 1");
  EXPECT_EQ(carry_over::Note(1234567, {8, 100}), "1,234,567 COINS MADE YOUR MINER GRADE 8");
}

// Coins still flying to the counter when the last world ends are brought
// along too: left to land after the change, they paid for the new world's
// first worker house within seconds.
TEST(CarryOverEntering, MoneyAndCoinsOnTheirWayGoIntoTheMinerAndOnlyChangeIsKept) {
  EconomyScene scene;
  scene.Frame();
  EconomyScene::SetMoney(1400);  // 400 of it still shown by coins on their way
  scene.coinEffect->IconInit(400, 4, glm::vec3(100, 100, 0), glm::vec3(0), false, false);
  scene.Frame();
  ASSERT_EQ(UIDisplay::AllMoneyInFlight(), 400);
  scene.playerCharacter->Init(1, nullptr);
  carry_over::EnterWorld(scene.playerCharacter);
  // 1,400 coins: grades 2, 3 and 4 (200 + 400 + 600), 200 over of which 100 stay.
  EXPECT_EQ(scene.playerCharacter->curAttribute.CurGrade(), 4);
  EXPECT_EQ(scene.playerCharacter->curAttribute.loadCapacity,
            GameManager::Instance().tuning.playerLoadCapacity + 3 * carry_over::kCapacityPerGrade);
  EXPECT_EQ(EconomyScene::Money(), 100);
  EXPECT_EQ(UIDisplay::AllMoneyInFlight(), 0) << "their picture went with the old world";
  scene.Frames(150);  // long after the icons would have landed
  EXPECT_EQ(EconomyScene::Money(), 100);

  // A world begun with nothing to bring leaves the miner as it is.
  EconomyScene::SetMoney(0);
  carry_over::EnterWorld(scene.playerCharacter);
  EXPECT_EQ(scene.playerCharacter->curAttribute.CurGrade(), 4);
  EXPECT_EQ(EconomyScene::Money(), 0);
}

}  // namespace
