// Paying off the worker house and the passageway in instalments, and the
// house's unlock.
#include <gtest/gtest.h>

#include <numeric>

#include "economy/slave_house_fixture.h"

namespace {

using economy_test::EconomyScene;

enum class Site { House, Passage };

// One row of the payment table. The runs add up to what was paid, so endMoney is money less that
// sum and endPrice is price less the same sum.
struct PaymentCase {
  const char* name;
  Site site;
  int price;
  int money;
  std::vector<std::pair<int, int>> runs;  // (instalment, how many times), in order
  int endMoney;
  int endPrice;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PaymentCase& c, std::ostream* os) {
  *os << c.name;
}

// Writes the runs out one by one: {{11, 1}, {1, 19}} becomes one 11 followed by nineteen 1s. The
// order is kept because the test compares whole sequences.
std::vector<int> Expand(const std::vector<std::pair<int, int>>& runs) {
  std::vector<int> out;
  for (auto [step, n] : runs) out.insert(out.end(), n, step);
  return out;
}

class PaymentSteps : public ::testing::TestWithParam<PaymentCase> {};

TEST_P(PaymentSteps, InstalmentsFollowThePriceAndTheMoney) {
  const PaymentCase& c = GetParam();
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  SlaveHouse* house = EconomyScene::HouseOf(*level);
  Passageway* passage = EconomyScene::PassageOf(*level);
  EconomyScene::SetMoney(c.money);

  std::vector<int> steps;
  if (c.site == Site::House) {
    // Comes after the first frame, in which the level sets its own price of 100 on the house; set
    // earlier, the case's price would be overwritten.
    house->InIt(c.price, level);
    steps = scene.PayAll(*house, *scene.playerCollider);
    EXPECT_EQ(house->price, c.endPrice);
  } else {
    passage->InIt(c.price);
    steps = scene.PayAll(*passage, *scene.playerCollider);
    EXPECT_EQ(passage->price, c.endPrice);
  }
  EXPECT_EQ(steps, Expand(c.runs));
  // Each instalment is taken once, by the coin effect, as its coin starts.
  EXPECT_EQ(EconomyScene::Money(), c.endMoney);
  // No frame runs during PayAll, so no coin has had time to land and the icons in flight match the
  // instalments one to one.
  EXPECT_EQ(scene.coinEffect->IconsInFlight(), static_cast<int>(steps.size()));
}

// With plenty of money the step is 11 while the price is at least 22, then 1. HouseHundred goes
// 100, 89, 78 and so on to 23 and 12, which is eight elevens, then twelve ones. A small wallet
// also forces ones: HouseLowMoney pays 15 times 1 and stops at 100 - 15 = 85 with nothing left.
INSTANTIATE_TEST_SUITE_P(
    Prices, PaymentSteps,
    ::testing::Values(
        PaymentCase{"HouseBelowTwoSteps", Site::House, 21, 1000, {{1, 21}}, 979, 0},
        PaymentCase{"HouseAtTwoSteps", Site::House, 22, 1000, {{11, 1}, {1, 11}}, 978, 0},
        PaymentCase{"HouseHundred", Site::House, 100, 1000, {{11, 8}, {1, 12}}, 900, 0},
        PaymentCase{"HouseLowMoney", Site::House, 100, 15, {{1, 15}}, 0, 85},
        PaymentCase{"PassageThirty", Site::Passage, 30, 1000, {{11, 1}, {1, 19}}, 970, 0},
        PaymentCase{"PassageFiveMoney", Site::Passage, 30, 5, {{1, 5}}, 0, 25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaymentSteps, ResumesWhenMoneyArrives) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  Passageway* passage = EconomyScene::PassageOf(*level);
  EconomyScene::SetMoney(5);
  passage->InIt(30);
  // Ends through PayAll's limit of 50 calls without a change, once the five coins are gone.
  scene.PayAll(*passage, *scene.playerCollider);
  ASSERT_EQ(passage->price, 25);
  // The timer was not reset by the refused step, so the next step pays at once.
  EconomyScene::SetMoney(3);
  // A single call, not PayAll: it must take exactly one coin, from price 25 to 24 and from money 3
  // to 2.
  passage->OnOverlapStay(*scene.playerCollider);
  EXPECT_EQ(passage->price, 24);
  EXPECT_EQ(EconomyScene::Money(), 2);
}

TEST(PaymentSteps, OnlyThePlayerPays) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  SlaveHouse* house = EconomyScene::HouseOf(*level);
  Passageway* passage = EconomyScene::PassageOf(*level);
  // Price and money would both allow payment, so only the collider passed in can be the reason
  // that nothing is taken.
  EconomyScene::SetMoney(1000);
  house->InIt(50, level);
  passage->InIt(50);
  EXPECT_TRUE(scene.PayAll(*house, *scene.workerCollider).empty());
  EXPECT_TRUE(scene.PayAll(*passage, *scene.workerCollider).empty());
  EXPECT_EQ(EconomyScene::Money(), 1000);
}

TEST(PaymentSteps, MovingJoystickStopsPaymentAndFreezesTheTimer) {
  for (Site site : {Site::House, Site::Passage}) {
    SCOPED_TRACE(site == Site::House ? "house" : "passageway");
    EconomyScene scene;
    Level1* level = scene.AddLevels();
    scene.Frame();
    SlaveHouse* house = EconomyScene::HouseOf(*level);
    Passageway* passage = EconomyScene::PassageOf(*level);
    EconomyScene::SetMoney(1000);
    house->InIt(100, level);
    // Both sites are primed in each round, though only the one under test is stepped through the
    // lambdas below.
    passage->InIt(100);
    // Steps paced apart, so that there is time gathered to freeze.
    house->pauseTime = passage->pauseTime = 0.05f;
    auto stay = [&] {
      if (site == Site::House)
        house->OnOverlapStay(*scene.playerCollider);
      else
        passage->OnOverlapStay(*scene.playerCollider);
    };
    auto price = [&] { return site == Site::House ? house->price : passage->price; };
    auto timer = [&] { return site == Site::House ? house->Timer() : passage->Timer(); };

    stay();  // gathers a little time towards the first step
    const float gathered = timer();
    ASSERT_GT(gathered, 0.0f);
    scene.PushStick();
    // Makes sure the stick really is off centre; otherwise the blocked steps below would prove
    // nothing.
    ASSERT_NE(scene.joystick->GetDir(), glm::vec2(0.0f));
    for (int i = 0; i < 30; ++i) stay();
    EXPECT_EQ(price(), 100);
    // Exact equality is meant: while the stick is held, the timer neither gathers time nor falls
    // back to zero.
    EXPECT_EQ(timer(), gathered);
    EXPECT_EQ(EconomyScene::Money(), 1000);

    scene.ReleaseStick();
    // The same 30 calls now bring a payment, which shows that the blocked run was long enough to
    // have paid.
    for (int i = 0; i < 30; ++i) stay();
    EXPECT_LT(price(), 100);
  }
}

// ------------------------------------------------------------- unlock --

bool Shown(SlaveHouse& h, int child) {
  // Child 0 is shown once the house is unlocked, and child 1, which carries the price sign, while
  // it is locked.
  return h.transform().GetChild(child)->gameObject().activeSelf();
}
// The house works the other way round from the passageway: its solid box is on when unlocked and
// off while locked.
bool SolidOn(SlaveHouse& h) {
  for (auto* box : h.gameObject().GetComponents<engine::BoxCollider>())
    if (!box->isTrigger) return box->enabled();
  return false;
}

TEST(SlaveHouseUnlock, RestoredPriceZeroUnlocksAtOnceAndEnteringOpensThePanel) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  SlaveHouse* house = EconomyScene::HouseOf(*level);
  ASSERT_FALSE(house->buyState);
  ASSERT_FALSE(SolidOn(*house));

  // Restoring a paid house unlocks it but opens no panel, so loading a save does not put a screen
  // in front of the player. Entering the volume does that.
  house->InIt(0, level);
  EXPECT_TRUE(house->buyState);
  EXPECT_TRUE(Shown(*house, 0));
  EXPECT_FALSE(Shown(*house, 1));
  EXPECT_TRUE(SolidOn(*house));
  EXPECT_TRUE(scene.Screens().empty());

  house->OnOverlapBegin(*scene.workerCollider);
  EXPECT_TRUE(scene.Screens().empty());
  house->OnOverlapBegin(*scene.playerCollider);
  EXPECT_EQ(scene.Screens(), std::vector<std::string>{"UISlaveHouse(Clone)"});
  ASSERT_NE(scene.OpenPanel(), nullptr);
  EXPECT_EQ(scene.OpenPanel()->CurLevel(), level);
  // Entering again while the panel is on top opens no second one.
  house->OnOverlapBegin(*scene.playerCollider);
  EXPECT_EQ(scene.Screens().size(), 1u);

  EconomyScene::SetMoney(500);
  // Staying in an unlocked house costs nothing, even with 500 at hand.
  EXPECT_TRUE(scene.PayAll(*house, *scene.playerCollider).empty());
  EXPECT_EQ(EconomyScene::Money(), 500);
}

TEST(SlaveHouseUnlock, FinalInstalmentOpensThePanelAtOnce) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  SlaveHouse* house = EconomyScene::HouseOf(*level);
  EconomyScene::SetMoney(100);
  house->InIt(3, level);
  std::vector<int> steps;
  // Stops after two of the three coins, one short of the unlock. Calls that only gather time leave
  // the price alone and are not counted.
  while (steps.size() < 2) {
    const int before = house->price;
    house->OnOverlapStay(*scene.playerCollider);
    if (house->price != before) steps.push_back(before - house->price);
  }
  EXPECT_TRUE(scene.Screens().empty());
  EXPECT_FALSE(house->buyState);
  // Takes the last coin. The panel must come from this payment itself, as OnOverlapBegin is not
  // called in this test.
  scene.PayAll(*house, *scene.playerCollider);
  EXPECT_EQ(house->price, 0);
  EXPECT_TRUE(house->buyState);
  EXPECT_EQ(scene.Screens(), std::vector<std::string>{"UISlaveHouse(Clone)"});
  // The house keeps hold of the panel it opened, and it is the same one that the screen list
  // holds.
  EXPECT_EQ(scene.OpenPanel(), house->OpenedPanel()->GetComponent<UISlaveHouse>());
}

TEST(SlaveHouseUnlock, SignShowsTheRemainingPrice) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  SlaveHouse* house = EconomyScene::HouseOf(*level);
  auto sign = [&] {
    return house->transform()
        .GetChild(1)
        ->gameObject()
        .GetComponentInChildren<engine::WorldText>(true)
        ->text;
  };
  // The level priced it on its first frame.
  EXPECT_EQ(sign(), "100");
  // Enough for a full step, so the first instalment is 11 and the sign goes from 100 to 89.
  EconomyScene::SetMoney(1000);
  while (house->price == 100) house->OnOverlapStay(*scene.playerCollider);
  EXPECT_EQ(sign(), "89");
}

TEST(SlaveHouseUnlock, AnOlderSavePriceLocksAnUnlockedHouseAgain) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  SlaveHouse* house = EconomyScene::HouseOf(*level);
  house->InIt(0, level);
  ASSERT_TRUE(house->buyState);
  // A restored price replaces the unlocked state instead of being ignored, so every visible sign
  // of the unlock has to be reversed.
  house->InIt(40, level);
  EXPECT_FALSE(house->buyState);
  EXPECT_FALSE(Shown(*house, 0));
  EXPECT_TRUE(Shown(*house, 1));
  EXPECT_FALSE(SolidOn(*house));
  EconomyScene::SetMoney(10);
  // Shows that the house takes money again after being locked: ten coins against a price of 40 go
  // as ten steps of 1.
  EXPECT_EQ(scene.PayAll(*house, *scene.playerCollider).size(), 10u);
}

}  // namespace
