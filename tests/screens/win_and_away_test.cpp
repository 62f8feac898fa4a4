// The end of a world (its summary, the next round and its bonus), the hints
// of the first steps, and the panel of the earnings while away with its
// rewarded doubling; on the shipped screen templates.
#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "core/fixture.h"
#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "economy/structure.h"
#include "economy/structure_group.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "level/world_select.h"
#include "platform/ads/ads.h"
#include "platform/resources/resources.h"
#include "platform/ui/ui.h"
#include "screens/ui_away_panel.h"
#include "screens/ui_feedback.h"
#include "screens/ui_panels.h"
#include "screens/ui_round_bonus.h"
#include "support/scratch_folders.h"
#include "support/test_world.h"

namespace {

// Every screen opened in a test appears under the canvas object made here, and the tests read its
// texts by path, as a player would see them. State is set through gm() and the panels are then
// opened, so each expectation compares the shipped template's text with known numbers.
class ShippedPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before any other use of a service, so that the settings below land in the
    // state the test goes on to use.
    core_testing::ResetSingletons();
    GameManager::Instance().uiJoystickSwitch = false;
    uiRoot = world->CreateObject("UICanvas");
    uiRoot->AddComponent<engine::Canvas>();
    levelRoot = world->CreateObject("Level");
    // A failure here ends SetUp: gtest then skips the test's body but still runs TearDown.
    ASSERT_TRUE(UiManager::Instance().InIt(uiRoot, levelRoot));
  }
  void TearDown() override {
    // Both statics are cleared while the world with their objects still exists, since the
    // fixture's members are destroyed only after TearDown.
    LevelManager::instance.reset();
    AdsManager::Instance.reset();
    core_testing::ResetSingletons();
  }
  GameManager& gm() { return GameManager::Instance(); }
  engine::GameObject* Screen(const std::string& name) {
    // Null when the screen is not in the scene, which is how the tests see that a panel has
    // closed.
    return world->FindPath("UICanvas/" + name + "(Clone)");
  }
  std::string TextAt(const std::string& path) {
    engine::GameObject* o = world->FindPath(path);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }

  // A world of two mines, its levels kept still (their own hooks are not
  // under test): 3 and 4 layers dug, 2 and 1 workers, and of the structures
  // two finished and one not, besides a sell area, which never counts.
  void TwoMines() {
    engine::GameObject* holder = world->CreateObject("World");
    auto* manager = holder->AddComponent<LevelManager>();
    // Indexed by mine; the rows of `finished` are mines too, and their columns the first two
    // structures of each.
    const int layers[] = {3, 4}, workers[] = {2, 1};
    const bool finished[][2] = {{true, true}, {false, false}};
    for (int i = 0; i < 2; ++i) {
      engine::GameObject* mine = world->CreateObject("Mine", &holder->transform());
      auto* level = mine->AddComponent<Level1>();
      level->curMineralLayerCount = layers[i];
      for (int w = 0; w < workers[i]; ++w)
        level->allSlave.emplace_back(world->CreateObject("Worker", &mine->transform()));
      engine::GameObject* town = world->CreateObject("Town", &mine->transform());
      auto* group = town->AddComponent<StructureGroup>();
      for (int s = 0; s < 3; ++s) {
        auto* st = world->CreateObject("S", &town->transform())->AddComponent<Structure>();
        // The third structure is the sell area and is marked finished, so a summary that counted
        // it would show 4 structures instead of 2.
        st->isSellArea = s == 2;
        st->isFinished = s == 2 || finished[i][s];
        StructureInfo info;
        info.structure = st;
        info.structurePrice = 10;
        group->structures.push_back(info);
      }
      level->structureGroup = group;
      manager->levels.emplace_back(level);
    }
    // Switching off the root stops all the mines below it before the test steps its first frame.
    // The summary must still count them, so it cannot depend on the levels being active.
    holder->SetActive(false);
  }

  // Before the world, so that it outlives it: a new round saves, and must
  // not save over the player's game.
  testing_support::ScratchSaveFolder saves{"quarry-panels"};
  // Steps are 1/60 s by default, so Frame() is one step and Run(3.0f) is 180 of them.
  testing_support::TestWorld world;
  engine::GameObject* uiRoot = nullptr;
  engine::GameObject* levelRoot = nullptr;
};

// ----------------------------------------------------------------- win --

TEST_F(ShippedPanelsTest, TheWinPanelSumsUpTheWorld) {
  TwoMines();
  gm().state.nowLevel = 2;
  // 1507.9 seconds: the fraction is cut, not rounded, so the panel shows 25:07 and not 25:08.
  gm().state.worldTime = 25 * 60 + 7.9;
  gm().state.worldEarned = 12345;
  ASSERT_TRUE(UIWinPanel::Open());
  world.Frame();
  const std::string w = "UICanvas/UIWinPanel(Clone)/Window/";
  EXPECT_EQ(TextAt(w + "Title"), "WORLD 2 CLEAR!");
  EXPECT_EQ(TextAt(w + "TimeValue"), "25:07");
  // The totals run over both mines: 3 + 4 layers here, and below it the 2 finished structures of
  // the first mine and 2 + 1 workers.
  EXPECT_EQ(TextAt(w + "DepthValue"), "7 layers");
  EXPECT_EQ(TextAt(w + "StructuresValue"), "2");
  EXPECT_EQ(TextAt(w + "WorkersValue"), "3");
  EXPECT_EQ(TextAt(w + "EarnedValue"), "12345");
  // World 2 is not the last one shipped, so the panel offers the next world rather than a new
  // round.
  EXPECT_EQ(TextAt(w + "Bonus"), "Next: world 3");
  EXPECT_EQ(TextAt(w + "Next/Label"), "NEXT WORLD");
  EXPECT_FALSE(gm().gameSwitch);
}

TEST_F(ShippedPanelsTest, TimesReadAsMinutesAndSecondsOrHours) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Seconds are cut to whole ones, and the hour form starts at 3600 with minutes padded to two
  // digits: 3 * 3600 + 62 is 3 hours, 1 minute and 2 seconds. A negative time reads as zero, and
  // so does 1e300, which no integer type could hold: it has to be caught before a conversion.
  for (Case c : {Case{0, "0:00"}, Case{59.99, "0:59"}, Case{61, "1:01"}, Case{3600, "1:00:00"},
                 Case{3 * 3600 + 62, "3:01:02"}, Case{-5, "0:00"}, Case{1e300, "0:00"}})
    EXPECT_EQ(WorldSummary::TimeText(c.seconds), c.text) << c.seconds;
}

TEST_F(ShippedPanelsTest, AfterTheLastWorldANewRoundRaisesEveryIncome) {
  gm().state.nowLevel = worlds::Count();  // the last world shipped
  gm().state.worldTime = 100;
  gm().state.worldEarned = 900;
  ASSERT_TRUE(UIWinPanel::Open());
  world.Frame();
  EXPECT_EQ(TextAt("UICanvas/UIWinPanel(Clone)/Window/Bonus"), "Next round: every income x1.5");
  EXPECT_EQ(TextAt("UICanvas/UIWinPanel(Clone)/Window/Next/Label"), "NEW ROUND");
  Screen("UIWinPanel")->GetComponent<UIWinPanel>()->NextLevelButton();
  world.Frame();
  // The press goes past the last world, so the world number wraps to 1 and the round goes up by
  // one, from 1 to 2.
  EXPECT_EQ(gm().state.nowLevel, 1);
  EXPECT_EQ(gm().state.round, 2);
  EXPECT_EQ(gm().state.worldTime, 0.0) << "the next world's summary starts afresh";
  EXPECT_EQ(gm().state.worldEarned, 0);
  // The bonus lasts and is paid: a structure's reward of 7 pays 10 now.
  EXPECT_EQ(gm().state.Earn(7), 10);
  // Earn adds what it paid, the raised 10 and not the base 7, to the world's earnings, which had
  // just been set back to 0.
  EXPECT_EQ(gm().state.worldEarned, 10);
  // World 1 again, but of round 2: being the first world takes both numbers at 1.
  EXPECT_FALSE(gm().state.FirstWorld());

  // The next world of the round keeps it.
  gm().state.nowLevel = 1;
  // World 1 has a next world, so the same button only moves the world number on to 2 and leaves
  // the round as it is.
  ASSERT_TRUE(UIWinPanel::Open());
  world.Frame();
  Screen("UIWinPanel")->GetComponent<UIWinPanel>()->NextLevelButton();
  world.Frame();
  EXPECT_EQ(gm().state.nowLevel, 2);
  EXPECT_EQ(gm().state.round, 2);
}

TEST_F(ShippedPanelsTest, TheRoundsBonusAndWhatTheHudSays) {
  struct Case {
    int round, base, paid;
    const char* hud;
  };
  // The factor is (round + 1) / 2 and the pay is rounded down: 7 in round 2 is 10.5, paid as 10,
  // and 50 in round 4 is 125. Round 0 counts as round 1, without a bonus or a text. Pay that would
  // pass INT32_MAX stays at it. The factor stops growing at kMaxRound, 1000, so 2 pays 1001 even
  // in round 1005, while the text still names the real round.
  const Case cases[] = {
      {1, 7, 7, ""},
      {2, 7, 10, "ROUND 2  INCOME x1.5"},
      {3, 7, 14, "ROUND 3  INCOME x2"},
      {4, 50, 125, "ROUND 4  INCOME x2.5"},
      {0, 7, 7, ""},
      {2, INT32_MAX, INT32_MAX, "ROUND 2  INCOME x1.5"},
      {GameState::kMaxRound + 5, 2, 1001, "ROUND 1005  INCOME x500.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.round);
    EXPECT_EQ(GameState::IncomeInRound(c.base, c.round), c.paid);
    EXPECT_EQ(UIRoundBonus::TextFor(c.round), c.hud);
  }
  // On the HUD, under the money counter.
  engine::GameObject* hud =
      world->Instantiate(engine::Resources::LoadTemplate("Prefabs/Uis/UIHud"));
  ASSERT_NE(hud, nullptr);
  world.Frame();
  engine::GameObject* bonus = world->FindPath("UIHud(Clone)/RoundBonus");
  ASSERT_NE(bonus, nullptr);
  EXPECT_EQ(bonus->GetComponent<engine::Text>()->text, "");
  // The same HUD object must follow the state: raising the round changes its text on the next
  // frame, without creating the HUD again.
  gm().state.round = 2;
  world.Frame();
  EXPECT_EQ(bonus->GetComponent<engine::Text>()->text, "ROUND 2  INCOME x1.5");
}

TEST_F(ShippedPanelsTest, CoinsOnTheirWayLandAtOnceInsteadOfFlyingOverTheWinPanel) {
  engine::GameObject* display =
      world->Instantiate(engine::Resources::LoadTemplate("Prefabs/Uis/UIDisplay"));
  auto* coins = display->GetComponent<UIDisplay>();
  world.Frame();
  Wallet& wallet = gm().state.wallet;
  wallet.Reset(100);
  // The counter shows the balance without the money whose coins are still flying, so the two
  // differ until the coins land.
  auto shown = [&] { return UIDisplay::ShownMoney(wallet.Balance()); };
  // The balance becomes 160 but the counter stays at 100 while 60 is in flight. Spending 40 then
  // counts at once: the balance is 120 and the counter 120 - 60 = 60, with 3 + 2 icons in the air.
  wallet.Credit(60);
  coins->IconInit(60, 3, {100, 100, 0}, {500, 900, 0}, true, false);
  ASSERT_TRUE(wallet.Spend(40));
  coins->IconInit(-40, 2, {100, 100, 0}, {500, 900, 0}, false, true);  // shown at once
  ASSERT_EQ(wallet.Balance(), 120);
  ASSERT_EQ(shown(), 60);
  ASSERT_EQ(UIDisplay::AllIconsInFlight(), 5);
  ASSERT_TRUE(UIWinPanel::Open());
  world.Frame();
  EXPECT_EQ(UIDisplay::AllIconsInFlight(), 0) << "nothing flies over the panel";
  // The 60 in flight has landed, so the counter has caught up with the balance.
  EXPECT_EQ(shown(), 120);
  // Money that arrives while the panel is up comes without icons too.
  wallet.Credit(30);
  coins->IconInit(30, 2, {100, 100, 0}, {500, 900, 0}, true, false);
  world.Frame();
  EXPECT_EQ(UIDisplay::AllIconsInFlight(), 0);
  // Three seconds give any icon left over time to land. The balance must stay at 120 + 30, because
  // a landing coin only changes what is shown.
  world.Run(3.0f);
  EXPECT_EQ(wallet.Balance(), 150) << "each coin is paid once";
  EXPECT_EQ(shown(), 150);
}

// --------------------------------------------------------------- hints --

TEST_F(ShippedPanelsTest, TheFirstStepsAreToldInTheFirstWorldOfTheFirstRoundOnly) {
  struct Case {
    int world, round;
    bool told;
  };
  // World and round each leave 1 on their own in these cases, so a check of only one of the two
  // would fail.
  for (Case c : {Case{1, 1, true}, Case{2, 1, false}, Case{3, 1, false}, Case{1, 2, false}}) {
    SCOPED_TRACE(std::to_string(c.world) + " " + std::to_string(c.round));
    gm().state.nowLevel = c.world;
    gm().state.round = c.round;
    const bool first = gm().state.FirstWorld();
    EXPECT_EQ(first, c.told);
    // The first argument is what the backpack holds and the second its capacity: empty here, then
    // partly filled with 5, and full with 50 of 50 below.
    EXPECT_EQ(UIFeedback::HintFor(0, 50, 0, first).empty(), !c.told);
    EXPECT_EQ(UIFeedback::HintFor(5, 50, 0, first).empty(), !c.told);
    // A full backpack is a cue of any world.
    EXPECT_FALSE(UIFeedback::HintFor(50, 50, 0, first).empty());
  }
}

// ---------------------------------------------------------------- away --

class AwayPanelTest : public ShippedPanelsTest {
 protected:
  // Adds an ad service whose videos end on their own, and the manager that loads them. Loading
  // takes frames, so a test that needs a video runs a second first, and one that wants none ready
  // opens the panel straight away.
  void SetUp() override {
    // The base goes first: it resets the services and makes the canvas that the away panel opens
    // on.
    ShippedPanelsTest::SetUp();
    engine::AdService::Instance().autoClose = true;
    ads = world->CreateObject("AdsManager")->AddComponent<AdsManager>();
  }
  UIAwayPanel* OpenPanel(int earned) {
    // The earnings are already in the balance when the panel opens, so only the doubling may
    // change it afterwards.
    gm().state.wallet.Reset(1000 + earned);  // paid when the game started
    // 7500 seconds, read on the panel as 2 h 05 min. This is an EXPECT because an ASSERT can only
    // be used in a function returning void; a panel that did not open comes back as null, which
    // the tests check.
    EXPECT_TRUE(UIAwayPanel::Offer(earned, 2 * 3600 + 5 * 60));
    world.Frame();
    engine::GameObject* s = Screen("UIAwayPanel");
    return s ? s->GetComponent<UIAwayPanel>() : nullptr;
  }
  // Clicks the template's own button, so the link from the button to the panel's handler is tested
  // as well.
  void Press(const char* button) {
    world->FindPath(std::string("UICanvas/UIAwayPanel(Clone)/Window/") + button)
        ->GetComponent<engine::Button>()
        ->Click();
  }
  AdsManager* ads = nullptr;
};

TEST_F(AwayPanelTest, TellsWhatWasEarnedAndCollectCloses) {
  world.Run(1.0f);  // the videos load
  UIAwayPanel* panel = OpenPanel(1728);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(TextAt("UICanvas/UIAwayPanel(Clone)/Window/Title"), "While you were away");
  EXPECT_EQ(TextAt("UICanvas/UIAwayPanel(Clone)/Window/Amount"), "+1728");
  EXPECT_EQ(TextAt("UICanvas/UIAwayPanel(Clone)/Window/Away"), "Your workers dug for 2 h 05 min");
  Press("Collect");
  world.Frame();
  EXPECT_EQ(Screen("UIAwayPanel"), nullptr);
  EXPECT_EQ(gm().state.wallet.Balance(), 1000 + 1728) << "collecting pays nothing more";
  // Collecting must not start a rewarded video either.
  EXPECT_EQ(engine::AdService::Instance().Count(engine::AdRecord::Show, engine::AdFormat::Rewarded),
            0);
}

TEST_F(AwayPanelTest, TheWatchedVideoDoublesTheEarningsOnce) {
  world.Run(1.0f);
  UIAwayPanel* panel = OpenPanel(1728);
  ASSERT_NE(panel, nullptr);
  Press("Double");
  EXPECT_TRUE(panel->WaitingForVideo());
  EXPECT_TRUE(engine::AdService::Instance().isFullscreenShowing());
  Press("Collect");  // the video is on: the panel waits for its reward
  // One second is less than the video lasts, so the balance is still without the reward, and the
  // panel must have survived the press on Collect.
  world.Run(1.0f);
  EXPECT_EQ(gm().state.wallet.Balance(), 1000 + 1728)
      << "nothing before the video has been watched";
  // Long enough for the video to finish and its reward to be paid: 1000 + 2 * 1728 is 4456.
  world.Run(engine::AdService::Instance().rewardedVideoLength + 1.0f);
  EXPECT_TRUE(panel->Doubled());
  EXPECT_EQ(gm().state.wallet.Balance(), 1000 + 2 * 1728);
  EXPECT_EQ(TextAt("UICanvas/UIAwayPanel(Clone)/Window/Amount"), "+3456");
  EXPECT_EQ(ads->Claim(false), 0) << "the reward was handed out";
  Press("Double");  // gone, and pressing it again pays nothing
  // Waits as long as a second video would take, so that a wrongly started one would show up in the
  // balance and in the count of videos shown.
  world.Run(engine::AdService::Instance().rewardedVideoLength + 1.0f);
  EXPECT_EQ(gm().state.wallet.Balance(), 1000 + 2 * 1728);
  EXPECT_EQ(engine::AdService::Instance().Count(engine::AdRecord::Show, engine::AdFormat::Rewarded),
            1);
}

TEST_F(AwayPanelTest, NoVideoReadyMeansNoDoublingYetAndTheOfferStands) {
  UIAwayPanel* panel = OpenPanel(500);  // the videos have not loaded yet
  ASSERT_NE(panel, nullptr);
  Press("Double");
  EXPECT_FALSE(panel->WaitingForVideo());
  // Time enough for a video to load. The earlier press must not be remembered and play it: the
  // balance stays at 1000 + 500.
  world.Run(8.0f);
  EXPECT_EQ(gm().state.wallet.Balance(), 1500);
  EXPECT_FALSE(panel->Doubled());
  // Once one has loaded, the same button plays it.
  Press("Double");
  // The doubling adds the 500 once more, to 2000.
  world.Run(engine::AdService::Instance().rewardedVideoLength + 1.0f);
  EXPECT_EQ(gm().state.wallet.Balance(), 2000);
}

}  // namespace
