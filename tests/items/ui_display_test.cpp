/*
 * Checks the money icons that fly across the screen and the counter that waits for them. IconInit
 * sends off a batch, and ShownMoney gives the wallet's amount less what the flying icons still
 * hold back. The wallet is set by each test and must never be changed by an icon. An icon takes
 * 1.5 s, so tests stop shortly before or after that to see the amount held and then released.
 */
#include <gtest/gtest.h>

#include "items/item_fixture.h"
#include "platform/debug/state_dump.h"
#include "platform/ui/ui.h"

namespace {

using items_test::ItemScene;

// Icons are direct children of the display that carry an image. The first child is the counter, so
// index 0 is skipped, and so are icons already marked for destruction.
std::vector<engine::GameObject*> Icons(UIDisplay& d) {
  std::vector<engine::GameObject*> out;
  for (engine::Transform* t : d.transform().children())
    if (t->gameObject().GetComponent<engine::Image>() && t->GetSiblingIndex() > 0 &&
        !t->gameObject().destroyPending())
      out.push_back(&t->gameObject());
  return out;
}

// The icons are a picture of money the wallet holds already: the counter
// shows a gain as its icon arrives, exactly 1.5 s later.
TEST(UIDisplayTest, GainShowsExactlyOneAndAHalfSecondsLater) {
  ItemScene s;
  UIDisplay* d = s.MakeDisplay();
  s.Frame();
  ItemScene::SetMoney(60);
  auto shown = [] { return UIDisplay::ShownMoney(ItemScene::Money()); };
  // The wallet already holds 60, so with 50 in the air the counter shows 10.
  d->IconInit(50, 1, {100, 200, 0}, d->CounterPosition() + glm::vec3(125, 0, 0), true, false);
  EXPECT_EQ(shown(), 10);
  s.Frames(s.FramesFor(1.5f) - 1);
  EXPECT_EQ(shown(), 10) << "shown before the icon arrived";
  EXPECT_EQ(d->IconsInFlight(), 1);
  s.Frame();
  EXPECT_EQ(shown(), 60);
  EXPECT_EQ(d->IconsInFlight(), 0);
  EXPECT_EQ(ItemScene::Money(), 60) << "the icon credits nothing";
  // The arrival ends the count and the hold at once; the objects are looked for only after one
  // more frame.
  s.Frame();
  EXPECT_TRUE(Icons(*d).empty()) << "arrived icons are removed";
}

TEST(UIDisplayTest, PaymentShowsAtOnceAndTakesNothing) {
  ItemScene s;
  UIDisplay* d = s.MakeDisplay();
  s.Frame();
  ItemScene::SetMoney(700);
  // A negative amount holds nothing back, so the counter stays at the wallet's 700 from the start.
  d->IconInit(-300, 1, d->CounterPosition(), {300, 300, 0}, false, true);
  EXPECT_EQ(UIDisplay::ShownMoney(ItemScene::Money()), 700);
  s.Frames(s.FramesFor(2.0f));
  EXPECT_EQ(ItemScene::Money(), 700) << "charged by the payer, not by the icon";
}

TEST(UIDisplayTest, AmountIsSplitEvenlyOverTheIcons) {
  struct Case {
    int amount, icons, inFlight;
  };
  // Whole-number division gives each icon its share: 7 over 2 is 3 each, so 6 fly and the odd 1
  // shows at once; 10 over 3 keeps back 9. A payment of -7 still sends two icons, which hold 0.
  // With no icons, or a negative number, nothing flies and nothing is held.
  const Case cases[] = {{7, 2, 6}, {-7, 2, 0}, {50, 1, 50}, {10, 3, 9}, {5, 0, 0}, {5, -1, 0}};
  for (const Case& c : cases) {
    ItemScene s;
    UIDisplay* d = s.MakeDisplay();
    s.Frame();
    ItemScene::SetMoney(100);
    d->IconInit(c.amount, c.icons, {0, 0, 0}, {10, 10, 0}, true, false);
    EXPECT_EQ(d->IconsInFlight(), std::max(c.icons, 0)) << c.amount << "/" << c.icons;
    EXPECT_EQ(d->MoneyInFlight(), c.inFlight) << c.amount << "/" << c.icons;
    EXPECT_EQ(UIDisplay::ShownMoney(100), 100 - c.inFlight) << c.amount << "/" << c.icons;
    s.Frames(s.FramesFor(1.6f));
    EXPECT_EQ(d->MoneyInFlight(), 0) << c.amount << "/" << c.icons;
    EXPECT_EQ(ItemScene::Money(), 100) << c.amount << "/" << c.icons;
  }
}

TEST(UIDisplayTest, IconsGrowWhileScatteringAndShrinkOnArrival) {
  for (bool enlarge : {false, true}) {
    for (bool shrink : {false, true}) {
      ItemScene s;
      UIDisplay* d = s.MakeDisplay();
      s.Frame();
      const glm::vec3 end(400, 800, 0);
      d->IconInit(5, 1, {100, 100, 0}, end, enlarge, shrink);
      auto icons = Icons(*d);
      ASSERT_EQ(icons.size(), 1u);
      engine::Transform& t = icons[0]->transform();
      EXPECT_EQ(t.localScale(), glm::vec3(enlarge ? 0.0f : 1.0f));
      EXPECT_NEAR(glm::distance(t.position(), glm::vec3(100, 100, 0)), 0.0f, 1e-3f);
      // The scatter takes 0.25 to 0.75 s; by 0.8 s every icon is on its way.
      s.Frames(s.FramesFor(0.8f));
      // A shrinking icon may have any scale from 0 to 1 at this point, as the scatter's length
      // varies; one that does not shrink must be at full size.
      EXPECT_NEAR(t.localScale().x, shrink ? 0.5f : 1.0f, shrink ? 0.5f : 1e-5f);
      s.Frames(s.FramesFor(0.7f) - 1);
      EXPECT_NEAR(glm::distance(t.position(), end), 0.0f, 40.0f) << "not near the end point";
      if (shrink) {
        EXPECT_LT(t.localScale().x, 0.2f);
      }
    }
  }
}

TEST(UIDisplayTest, ScatterStaysWithinOneHundredFiftyOfTheOrigin) {
  ItemScene s;
  UIDisplay* d = s.MakeDisplay();
  s.Frame();
  // From the effect's own origin every icon moves straight out to its point.
  d->IconInit(40, 20, d->transform().position(), {0, 0, 0}, false, false);
  auto icons = Icons(*d);
  ASSERT_EQ(icons.size(), 20u);
  // No scatter ends before 0.25 s, so no icon has set off for the end point yet and its distance
  // is purely that of the scatter.
  s.Frames(s.FramesFor(0.25f));
  for (auto* icon : icons)
    EXPECT_LE(glm::length(icon->transform().localPosition()), 150.0f + 1e-3f);
}

TEST(UIDisplayTest, ADestroyedIconShowsItsShareAtOnce) {
  ItemScene s;
  UIDisplay* d = s.MakeDisplay();
  s.Frame();
  ItemScene::SetMoney(30);
  d->IconInit(30, 2, {0, 0, 0}, {10, 10, 0}, true, false);
  s.Frames(s.FramesFor(0.5f));
  auto icons = Icons(*d);
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(UIDisplay::ShownMoney(ItemScene::Money()), 0);
  engine::Destroy(icons[0]);
  // Each of the two icons holds 15. The destroyed one gives up its share without waiting for a
  // frame, so 30 - 15 = 15 shows while the other flies on.
  EXPECT_EQ(UIDisplay::ShownMoney(ItemScene::Money()), 15);
  s.Frames(s.FramesFor(1.5f));
  EXPECT_EQ(UIDisplay::ShownMoney(ItemScene::Money()), 30);
  EXPECT_EQ(ItemScene::Money(), 30);
}

TEST(UIDisplayTest, TheCounterNeverShowsLessThanNothing) {
  ItemScene s;
  UIDisplay* d = s.MakeDisplay();
  s.Frame();
  ItemScene::SetMoney(20);  // a load set the money under icons of the old game
  d->IconInit(50, 1, {0, 0, 0}, {0, 0, 0}, false, false);
  // 20 - 50 would be -30, so the counter stops at 0 until the icon lands and releases its hold.
  EXPECT_EQ(UIDisplay::ShownMoney(ItemScene::Money()), 0);
  s.Frames(s.FramesFor(1.6f));
  EXPECT_EQ(UIDisplay::ShownMoney(ItemScene::Money()), 20);
}

TEST(UIDisplayTest, DumpCountsIconsInFlight) {
  ItemScene s;
  UIDisplay* d = s.MakeDisplay();
  s.Frame();
  EXPECT_EQ(engine::StateDump::Collect()["coinIcons"], 0);
  d->IconInit(9, 3, {0, 0, 0}, {5, 5, 0}, true, false);
  // The dump counts icons, not money: 9 split over 3 icons reads 3.
  EXPECT_EQ(engine::StateDump::Collect()["coinIcons"], 3);
  s.Frames(s.FramesFor(1.6f));
  EXPECT_EQ(engine::StateDump::Collect()["coinIcons"], 0);
}

TEST(UIDisplayTest, PrefabShowsMoneyOnTheCounterAndLoadsTheCoinSprite) {
  ItemScene s;
  UIDisplay* d = s.MakeDisplay();
  s.Frame();
  ASSERT_NE(d->coinSprite, nullptr);
  EXPECT_GT(d->coinSprite->size().x, 0.0f);
  // The counter has to stay the first child: Icons above leaves out index 0 for that reason.
  engine::Transform* counter = d->transform().GetChild(0);
  ASSERT_NE(counter, nullptr);
  auto* text = counter->gameObject().GetComponentInChildren<engine::Text>();
  ASSERT_NE(text, nullptr);
  ItemScene::SetMoney(1234);
  s.Frame();
  EXPECT_EQ(text->text, "1234");
}

}  // namespace
