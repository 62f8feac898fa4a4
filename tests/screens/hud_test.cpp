// The turn-down button's cycle, the money counter, and the shipped screen
// templates' wiring.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/game_manager.h"
#include "items/ui_display.h"
#include "platform/ads/ads.h"
#include "platform/resources/resources.h"
#include "platform/ui/ui.h"
#include "screens/screens_fixture.h"
#include "screens/ui_initial_scene.h"
#include "screens/ui_money.h"
#include "screens/ui_panels.h"
#include "screens/ui_ture_down.h"

namespace {

using screens_testing::ScreensTest;

// A panel with its Button child, made before UITureDown is added and given one frame. The tests
// press through TureDownButton and follow the cycle in the events that ScreensTest records and in
// whether the button object is active.
class TureDownTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    panel = world->CreateObject("UITureDown", &uiRoot->transform());
    button = world->CreateObject("Button", &panel->transform());
    tureDown = panel->AddComponent<UITureDown>();
    Pump();
  }
  int Count(EEventType t) {
    int n = 0;
    for (const auto& e : received) n += e.type == t;
    return n;
  }
  // Rounds to the nearest frame: 1.5 s at 1/60 s is 90 frames, and the added half keeps a quotient
  // just under 90 from being cut to 89.
  int FramesFor(float seconds) { return static_cast<int>(seconds / world.dt() + 0.5f); }

  engine::GameObject* panel = nullptr;
  engine::GameObject* button = nullptr;
  UITureDown* tureDown = nullptr;
};

TEST_F(TureDownTest, DoesNothingWhileTheGameIsStopped) {
  GameManager::Instance().gameSwitch = false;
  tureDown->TureDownButton();
  Pump(FramesFor(2.0f));
  EXPECT_TRUE(received.empty());
  // An empty timer list shows that the press was dropped, not merely put off until later.
  EXPECT_TRUE(TimerMgr::Instance().mAll.empty());
  EXPECT_TRUE(button->activeSelf());
  EXPECT_FALSE(tureDown->IsTurnedDown());
}

TEST_F(TureDownTest, TurnsBackOnlyOnceNoItemIsOnItsWayThenShowsTheButton) {
  engine::GameObject* carried = world->CreateObject("Prop");
  // The tag is what makes this object count as an item on its way; while it exists the panel must
  // not turn back.
  carried->tag = "EnemyProp";
  tureDown->TureDownButton();
  // The button goes with the press itself, before any frame runs, while the event is recorded only
  // once Pump has run the event bus.
  EXPECT_FALSE(button->activeSelf());
  Pump();
  ASSERT_EQ(Count(EEventType::LevelTurnDown), 1);
  // The turn-down event carries a handle to the panel that sent it. DataAs gives null for data of
  // another type, hence the check before it is read.
  const auto* from = received[0].DataAs<engine::Handle<engine::GameObject>>();
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(from->get(), panel);

  // One frame has run since the press, so these 88 make 89, one short of the 90 in 1.5 s. The next
  // two go past it.
  Pump(FramesFor(1.5f) - 2);
  EXPECT_FALSE(tureDown->IsTurnedDown()) << "before 1.5 s";
  Pump(2);
  EXPECT_TRUE(tureDown->IsTurnedDown());
  Pump(FramesFor(1.0f));
  EXPECT_EQ(Count(EEventType::LevelTurnUp), 0) << "an item is still on its way";
  EXPECT_TRUE(tureDown->IsTurnedDown());

  engine::Destroy(carried);
  // Pump runs the world, then the events, then the timers, so an event posted by a timer is
  // recorded one pump later. Two pumps leave room for that.
  Pump(2);
  EXPECT_EQ(Count(EEventType::LevelTurnUp), 1);
  EXPECT_FALSE(tureDown->IsTurnedDown());
  // Unlike the turn-down event, the turn-up event carries no data.
  EXPECT_FALSE(received.back().data.has_value());
  // The 2 s count from the turn back, which may lie up to two pumps behind. 117 more frames
  // therefore make at most 119 of the 120, and the last three complete them in either case.
  Pump(FramesFor(2.0f) - 3);
  EXPECT_FALSE(button->activeSelf()) << "shown before 2 s";
  Pump(3);
  EXPECT_TRUE(button->activeSelf());
  Pump(FramesFor(3.0f));
  EXPECT_EQ(Count(EEventType::LevelTurnUp), 1) << "turned back up twice";
}

TEST_F(TureDownTest, APanelGoneBeforeItsTimerLeavesNothingBehind) {
  tureDown->TureDownButton();
  engine::Destroy(panel);
  // Four seconds cover both waits, 1.5 s and then 2 s, so a timer that outlived its panel would
  // have shown itself by now.
  Pump(FramesFor(4.0f));
  EXPECT_EQ(Count(EEventType::LevelTurnUp), 0);
}

// The shipped money counter at one physics step per frame.
class MoneyCounterTest : public ::testing::Test {
 protected:
  // The class stands on plain ::testing::Test, not ScreensTest, because it needs the shipped
  // templates and not a scratch asset root. The game manager is a singleton, so it is reset on
  // both sides of each test.
  void SetUp() override { GameManager::ResetForTests(); }
  void TearDown() override { GameManager::ResetForTests(); }
  testing_support::TestWorld world{0.02f};
};

TEST_F(MoneyCounterTest, FollowsEveryChangeWithinOnePhysicsStep) {
  engine::GameObject* tmpl = engine::Resources::LoadTemplate("Prefabs/Uis/UIDisplay");
  ASSERT_NE(tmpl, nullptr);
  engine::GameObject* display = world->Instantiate(tmpl);
  // Instantiate adds "(Clone)" to the name; the path looked up next needs the plain one.
  display->name = "UIDisplay";
  engine::GameObject* label = world->FindPath("UIDisplay/MoneyCounter/MoneyText");
  ASSERT_NE(label, nullptr);
  auto* money = label->GetComponent<UIMoney>();
  ASSERT_NE(money, nullptr);
  // The reference stored in the template must lead to the text of this copy, or the counter would
  // write into another label.
  ASSERT_EQ(money->moneyText.get(), label->GetComponent<engine::Text>());
  world.Frame();
  auto* effect = display->GetComponent<UIDisplay>();
  ASSERT_NE(effect, nullptr);

  struct Case {
    const char* name;
    std::function<void()> change;
    const char* shown;
  };
  // The cases run in order on one wallet and build on each other: 1234 less 300 is 934, and the
  // later 934 is set again after the largest value so that the gain starts from a known number.
  const Case cases[] = {
      {"set", [] { GameManager::Instance().state.wallet.Reset(1234); }, "1234"},
      // Worker house and passageway instalments show at once.
      {"instalment",
       [&] {
         ASSERT_TRUE(GameManager::Instance().state.wallet.Spend(300));
         effect->IconInit(-300, 1, {0, 0, 0}, {500, 500, 0}, false, true);
       },
       "934"},
      {"largest", [] { GameManager::Instance().state.wallet.Reset(INT_MAX); }, "2147483647"},
      {"back", [] { GameManager::Instance().state.wallet.Reset(934); }, "934"},
      // A gain is in the wallet at once; the counter shows it as its coins land.
      {"gain on its way",
       [&] {
         // The wallet now holds 1000, yet one frame later the label must still read 934.
         GameManager::Instance().state.Earn(66);
         effect->IconInit(66, 2, {0, 0, 0}, {500, 500, 0}, true, false);
       },
       "934"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    world.Frame();
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, c.shown);
  }
}

// Every button of the shipped screens calls an operation that exists.
TEST(ScreenTemplatesTest, ButtonsAreBoundToExistingOperations) {
  testing_support::TestWorld world;
  struct Case {
    const char* screen;
    const char* component;
    int buttons;
  };
  // The number is how many buttons the screen has, hidden ones included. UIHud names no component,
  // so its root is not checked for one.
  for (Case c : {Case{"UIMenu", "UIMenu", 5}, Case{"UISettings", "UISettings", 5},
                 Case{"UIGameStart", "UIGameStart", 1}, Case{"UIGameOver", "UIGameOver", 2},
                 Case{"UIWinPanel", "UIWinPanel", 2}, Case{"UIAwayPanel", "UIAwayPanel", 2},
                 Case{"UITureDown", "UITureDown", 1}, Case{"UIHud", "", 2}}) {
    SCOPED_TRACE(c.screen);
    engine::GameObject* tmpl =
        engine::Resources::LoadTemplate(std::string("Prefabs/Uis/") + c.screen);
    ASSERT_NE(tmpl, nullptr);
    engine::GameObject* screen = world->Instantiate(tmpl);
    if (*c.component) {
      bool found = false;
      for (auto& comp : screen->components()) found = found || comp->type().name == c.component;
      EXPECT_TRUE(found) << "the root lacks its panel";
    }
    int buttons = 0;
    // Passing true takes in buttons on inactive objects, which a player may meet only later.
    for (engine::Button* b : screen->GetComponentsInChildren<engine::Button>(true)) {
      ++buttons;
      ASSERT_FALSE(b->onClick.calls.empty()) << b->gameObject().name;
      for (const engine::PersistentCall& call : b->onClick.calls) {
        engine::GameObject* target = call.target.get();
        ASSERT_NE(target, nullptr) << b->gameObject().name;
        // Stays null if the target has no component of the named type or that type has no such
        // method; both fail the check below.
        const engine::MethodInfo* method = nullptr;
        for (auto& comp : target->components())
          if (comp->type().name == call.component) method = comp->type().Method(call.method);
        EXPECT_NE(method, nullptr)
            << b->gameObject().name << ": " << call.component << "." << call.method;
      }
    }
    // Without the count, a screen that lost its buttons would pass, as the loop would have nothing
    // to check.
    EXPECT_EQ(buttons, c.buttons);
  }
  ASSERT_NE(engine::Resources::LoadTemplate("Prefabs/Uis/UIMenu"), nullptr)
      << "the pause button opens this screen";
  ASSERT_NE(engine::Resources::LoadTemplate(UIWinPanel::kPassEffectPath), nullptr);
}

// A tap on the interstitial's Close button must not land on a button of the
// HUD underneath (it used to open the pause menu).
TEST(ScreenTemplatesTest, TheInterstitialCloseButtonKeepsClearOfTheHudButtons) {
  testing_support::TestWorld world{0.1f};
  engine::AdService& service = engine::AdService::Instance();
  // Keeps the ad open until its Close button is clicked, so that there is a button to measure. The
  // setting belongs to a shared service and is cleared again at the end.
  service.autoClose = false;
  engine::GameObject* hud =
      world->Instantiate(engine::Resources::LoadTemplate("Prefabs/Uis/UIHud"));
  ASSERT_NE(hud, nullptr);
  engine::InterstitialAd ad("unit");
  ad.LoadAd(engine::AdRequest::Builder().Build());
  // The extra 0.2 s is two frames of this world's 0.1 s step, so the wait does not end right on
  // the delay.
  world.Run(service.loadDelay + 0.2f);
  ad.Show();
  world.Run(service.interstitialCloseDelay + 0.2f);
  engine::GameObject* close = world->FindPath("AdsOverlay/Fullscreen/Close");
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(close->activeInHierarchy());
  // Screen rectangles come from the layout pass, so it runs after the Close button has appeared
  // and before any rectangle is read.
  world->System<engine::UiSystem>().Layout();
  const engine::Rect c = close->GetComponent<engine::RectTransform>()->screenRect();
  int buttons = 0;
  for (engine::Button* b : hud->GetComponentsInChildren<engine::Button>(true)) {
    ++buttons;
    const engine::Rect r = b->GetComponent<engine::RectTransform>()->screenRect();
    // Two rectangles are apart if a gap divides them on at least one axis: a button ending at x =
    // 50 is clear of a Close button starting at 60, whatever their heights. Edges that touch count
    // as overlapping.
    const bool apart = r.max().x < c.min().x || c.max().x < r.min().x || r.max().y < c.min().y ||
                       c.max().y < r.min().y;
    EXPECT_TRUE(apart) << b->gameObject().name << " lies under the Close button";
  }
  EXPECT_GE(buttons, 2);
  close->GetComponent<engine::Button>()->Click();
  world.Frame();
  service.autoClose.reset();
}

TEST(ScreenTemplatesTest, TheFirstSceneIsTheLoadingScreen) {
  testing_support::TestWorld world;
  world->LoadScene(0);
  // Several frames, so that a loading screen that left its scene at once would be noticed.
  world.Frames(6);
  EXPECT_NE(world->FindComponent<UIInitialScene>(), nullptr);
  EXPECT_EQ(world->activeSceneIndex(), 0);
}

}  // namespace
