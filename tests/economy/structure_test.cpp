#include <gtest/gtest.h>

#include "core/timer_mgr.h"
#include "economy/structure_fixture.h"
#include "persistence/game_save.h"
#include "saves/game_cfg_mgr.h"
#include "support/game_services.h"
#include "support/scratch_folders.h"

namespace {

using items_test::ItemScene;
using structure_test::ActiveBlocks;
using structure_test::Current;
using structure_test::DeliverOnce;
using structure_test::GroupJson;
using structure_test::Label;
using structure_test::Plan;
using structure_test::StructureAt;

// Returns null when nothing was spawned or the root has no StructureGroup. The group lives in the
// scene's world, so it must not be used after `s` is gone.
StructureGroup* Spawn(ItemScene& s, const std::vector<Plan>& plans, int total = 0) {
  engine::GameObject* root = s.world().SpawnFromJson(GroupJson(plans, total));
  return root ? root->GetComponent<StructureGroup>() : nullptr;
}

TEST(StructureTest, GroupHandsPricesAndRewardsToItsStructuresOnCreation) {
  ItemScene s;
  StructureGroup* g =
      Spawn(s, {{"A", false, 10, 3, 4}, {"B", false, 20, 5, 4}, {"Sell", true, 99, 1, 0}});
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(StructureAt(*g, 0)->price, 10);
  EXPECT_EQ(StructureAt(*g, 1)->perItemMoneyReward, 5);
  EXPECT_EQ(StructureAt(*g, 2)->price, 99);
  Structure* a = StructureAt(*g, 0);
  ASSERT_EQ(a->blocks.size(), 4u);
  EXPECT_EQ(ActiveBlocks(*a), 0) << "blocks start hidden";
  // Bottom-up: the blocks come back sorted by height whatever the child order.
  for (size_t i = 1; i < a->blocks.size(); ++i)
    EXPECT_LE(a->blocks[i - 1]->transform().position().y, a->blocks[i]->transform().position().y);
}

// Price 10 and 4 blocks: 2 / 10 x 4 = 0.8 shows none, 3 deliveries show one,
// 10 show all four and finish; the group moves on at its next frame.
TEST(StructureTest, BlocksFollowDeliveriesAndTheGroupMovesOnWhenFinished) {
  ItemScene s;
  s.MakeDisplay();
  StructureGroup* g = Spawn(s, {{"Hut", false, 10, 2, 4}, {"Sell", true, 1000, 1, 0}});
  // Outside the trigger volume: the test makes the deliveries itself.
  auto c = s.MakeCharacter("Player", "Player", 50, {0, 0, -5});
  s.Frame();
  // Twelve items for a price of ten leave two in the backpack, so the refusal at the end cannot
  // come from having nothing to give.
  s.Fill(c, 12);
  Structure* hut = StructureAt(*g, 0);
  Structure* sell = StructureAt(*g, 1);
  ASSERT_TRUE(Current(*hut));
  ASSERT_FALSE(Current(*sell));
  EXPECT_EQ(Label(*hut), "10");

  struct Step {
    int delivered, blocks;
    const char* label;
  };
  // The fraction is cut, not rounded: 8 / 10 x 4 = 3.2 and 9 / 10 x 4 = 3.6 both show 3 blocks.
  // The label counts down what is still to pay, 10 - 9 = 1.
  const Step steps[] = {{1, 0, "9"}, {2, 0, "8"}, {3, 1, "7"},
                        {5, 2, "5"}, {8, 3, "2"}, {9, 3, "1"}};
  int done = 0;
  for (const Step& st : steps) {
    while (done < st.delivered) {
      ASSERT_TRUE(DeliverOnce(s, *hut, c));
      ++done;
    }
    EXPECT_EQ(hut->currentDeliveredNum, st.delivered);
    EXPECT_EQ(ActiveBlocks(*hut), st.blocks) << "after " << st.delivered;
    EXPECT_EQ(Label(*hut), st.label);
    EXPECT_FALSE(hut->isFinished);
  }
  auto* whole = hut->transform().GetChild(1)->gameObject().GetComponent<engine::MeshRenderer>();
  EXPECT_FALSE(whole->enabled()) << "an unfinished structure is drawn block by block";

  // The tenth delivery: the group notices at its next frame, not before.
  for (int i = 0; i < 200 && hut->currentDeliveredNum < 10; ++i) hut->OnOverlapStay(*c.collider);
  // The handler was called directly, with no frame in between, so the group could not react yet.
  // The limit of 200 calls turns a structure that refuses items into a failure here instead of an
  // endless loop.
  ASSERT_EQ(hut->currentDeliveredNum, 10);
  EXPECT_TRUE(hut->isFinished);
  EXPECT_EQ(ActiveBlocks(*hut), 4);
  EXPECT_EQ(Label(*hut), "0");
  EXPECT_TRUE(whole->enabled());
  // The blocks stay active, as the count of 4 shows; only their renderers go off, since the whole
  // model now takes their place.
  for (const auto& b : hut->blocks)
    EXPECT_FALSE(b->GetComponent<engine::MeshRenderer>()->enabled());
  EXPECT_EQ(g->currentStructure.get(), hut);
  s.Frame();
  EXPECT_EQ(g->currentStructure.get(), sell);
  EXPECT_EQ(g->displayIndex, 1);
  EXPECT_FALSE(Current(*hut));
  EXPECT_TRUE(Current(*sell));

  // A finished structure takes nothing more.
  const int carried = c.player->curLoadCapacity;
  EXPECT_FALSE(DeliverOnce(s, *hut, c, 60));
  EXPECT_EQ(hut->currentDeliveredNum, 10);
  EXPECT_EQ(c.player->curLoadCapacity, carried);
  EXPECT_EQ(g->totalDeliveredNum, 10);
}

TEST(StructureTest, NewBlockPopsInFromBelow) {
  ItemScene s;
  StructureGroup* g = Spawn(s, {{"Hut", false, 2, 1, 2}, {"Sell", true, 1000, 1, 0}});
  auto c = s.MakeCharacter("Player", "Player", 50, {0, 0, -5});
  s.Frame();
  s.Fill(c, 1);
  Structure* hut = StructureAt(*g, 0);
  engine::GameObject* block = hut->blocks[0].get();
  // Read while the block is still hidden, because the pop-in changes both values once it is shown.
  const glm::vec3 at = block->transform().localPosition();
  const glm::vec3 size = block->transform().localScale();
  ASSERT_TRUE(DeliverOnce(s, *hut, c));
  ASSERT_TRUE(block->activeSelf());
  EXPECT_LT(block->transform().localPosition().y, at.y - 4.0f);
  EXPECT_LT(block->transform().localScale().x, 0.2f * size.x);
  s.Frames(s.FramesFor(0.5f));
  EXPECT_NEAR(glm::distance(block->transform().localPosition(), at), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(block->transform().localScale(), size), 0.0f, 1e-5f);
}

// Five deliveries pass the price of 3 without finishing the area. Its label counts up from 0,
// where a buildable structure's label counts down.
TEST(StructureTest, SellAreaCountsWithoutLimit) {
  ItemScene s;
  StructureGroup* g = Spawn(s, {{"Sell", true, 3, 4, 0}});
  auto c = s.MakeCharacter("Player", "Player", 50, {0, 0, -5});
  s.Frame();
  s.Fill(c, 6);
  Structure* sell = StructureAt(*g, 0);
  EXPECT_EQ(Label(*sell), "0");
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(DeliverOnce(s, *sell, c));
    EXPECT_EQ(Label(*sell), std::to_string(i));
  }
  EXPECT_FALSE(sell->isFinished);
  EXPECT_EQ(g->totalDeliveredNum, 5);
  EXPECT_EQ(c.player->curLoadCapacity, 1);
}

// An empty character in the volume still gathers the interval, so the first
// item of the next loaded character goes at once.
TEST(StructureTest, EmptyCharacterStillAdvancesTheTimer) {
  ItemScene s;
  StructureGroup* g = Spawn(s, {{"Sell", true, 100, 1, 0}});
  auto empty = s.MakeCharacter("Worker", "Worker", 12, {0, 0, -5});
  auto loaded = s.MakeCharacter("Player", "Player", 50, {1, 0, -5});
  s.Frame();
  s.Fill(loaded, 2);
  Structure* sell = StructureAt(*g, 0);
  // The gathered time belongs to the structure, not to a character, so what the empty one builds
  // up is spent by the loaded one on its first call.
  for (int i = 0; i < 30; ++i) sell->OnOverlapStay(*empty.collider);
  EXPECT_EQ(sell->currentDeliveredNum, 0);
  EXPECT_GE(sell->Timer(), 0.2f);
  sell->OnOverlapStay(*loaded.collider);
  EXPECT_EQ(sell->currentDeliveredNum, 1);
}

TEST(StructureTest, OnlyCharactersDeliver) {
  ItemScene s;
  StructureGroup* g = Spawn(s, {{"Sell", true, 100, 1, 0}});
  // Cart has a Player component, a backpack and two items like the others and differs in name and
  // tag, so the refusal has no other cause.
  auto c = s.MakeCharacter("Cart", "Untagged");
  s.Frame();
  s.Fill(c, 2);
  Structure* sell = StructureAt(*g, 0);
  EXPECT_FALSE(DeliverOnce(s, *sell, c, 60));
  EXPECT_EQ(sell->Timer(), 0.0f) << "an object that is no character adds no time";
}

// A saved total of 25 over 10, 10 and a sell area of 100 restores 10, 10 and
// 5; the group reaches the second structure on its first frame and the sell
// area on the next.
TEST(StructureTest, SavedTotalIsReplayedInOrder) {
  ItemScene s;
  StructureGroup* g =
      Spawn(s, {{"A", false, 10, 1, 4}, {"B", false, 10, 1, 5}, {"Sell", true, 100, 1, 0}});
  g->Init(25);
  s.Frame();
  Structure* a = StructureAt(*g, 0);
  Structure* b = StructureAt(*g, 1);
  Structure* sell = StructureAt(*g, 2);
  EXPECT_EQ(a->currentDeliveredNum, 10);
  EXPECT_EQ(b->currentDeliveredNum, 10);
  EXPECT_EQ(sell->currentDeliveredNum, 5);
  EXPECT_TRUE(a->isFinished);
  EXPECT_TRUE(b->isFinished);
  EXPECT_EQ(ActiveBlocks(*b), 5);
  EXPECT_EQ(Label(*sell), "5");
  // B is finished already and still current for this frame: the group passes one finished
  // structure per frame, not all of them at once.
  EXPECT_EQ(g->currentStructure.get(), b);
  EXPECT_TRUE(Current(*b));
  s.Frame();
  EXPECT_EQ(g->currentStructure.get(), sell);
  EXPECT_FALSE(Current(*a));
  EXPECT_FALSE(Current(*b));
  EXPECT_TRUE(Current(*sell));
  EXPECT_EQ(g->totalDeliveredNum, 25);
}

TEST(StructureTest, RestoreBeyondEveryPriceDropsTheRest) {
  ItemScene s;
  // A takes 2 and the sell area 3, so 35 of the 40 are lost. Replay stops at the sell area's
  // price, which live deliveries may pass.
  StructureGroup* g = Spawn(s, {{"A", false, 2, 1, 2}, {"Sell", true, 3, 1, 0}});
  g->Init(40);
  s.Frames(3);
  EXPECT_EQ(StructureAt(*g, 1)->currentDeliveredNum, 3);
  EXPECT_EQ(g->currentStructure.get(), StructureAt(*g, 1));
}

TEST(StructureTest, LastBuildableStructureFinishingKeepsTheGroupInPlace) {
  ItemScene s;
  StructureGroup* g = Spawn(s, {{"A", false, 1, 1, 1}});
  // One restored item pays for the only structure. Three frames give the group repeated chances to
  // step past the end of its list.
  g->Init(1);
  s.Frames(3);
  EXPECT_EQ(g->currentStructure.get(), StructureAt(*g, 0));
  EXPECT_EQ(g->displayIndex, 0);
}

TEST(StructureTest, PriceOfZeroIsFinishedFromTheStart) {
  ItemScene s;
  // Nothing is delivered or restored. The share delivered / price would be 0 / 0 here, yet all 3
  // blocks must show.
  StructureGroup* g = Spawn(s, {{"Free", false, 0, 1, 3}, {"Sell", true, 10, 1, 0}});
  s.Frames(2);
  EXPECT_TRUE(StructureAt(*g, 0)->isFinished);
  EXPECT_EQ(ActiveBlocks(*StructureAt(*g, 0)), 3);
  EXPECT_EQ(g->currentStructure.get(), StructureAt(*g, 1));
}

// A save loaded into a running group replaces its progress, whatever that
// progress was: the structures are cleared and the saved total replayed, so
// going back hides blocks and unfinishes structures, and loading the same
// total twice counts nothing twice. Blocks caught in their pop-in end at
// their resting place all the same.
TEST(StructureTest, TotalLoadedDuringPlayReplacesTheProgress) {
  struct Case {
    const char* name;
    int before;
    int framesBefore;
    int restore;
    int delivered[3];
    int blocks[2];
    bool finished[2];
    int current;
    const char* labels[3];
  };
  // In "same", 12 gives A 10 and B 2, so B shows 2 / 10 x 5 = 1 block with 8 left to pay. In "mid
  // pop-in", a single frame after 14 leaves B's 4 / 10 x 5 = 2 blocks still moving when all is
  // cleared.
  const Case cases[] = {
      {"back", 25, 40, 3, {3, 0, 0}, {1, 0}, {false, false}, 0, {"7", "10", "0"}},
      {"ahead", 3, 40, 25, {10, 10, 5}, {4, 5}, {true, true}, 2, {"0", "0", "5"}},
      {"same", 12, 40, 12, {10, 2, 0}, {4, 1}, {true, false}, 1, {"0", "8", "0"}},
      {"mid pop-in", 14, 1, 0, {0, 0, 0}, {0, 0}, {false, false}, 0, {"10", "10", "0"}},
  };
  for (const Case& k : cases) {
    ItemScene s;
    StructureGroup* g =
        Spawn(s, {{"A", false, 10, 1, 4}, {"B", false, 10, 1, 5}, {"Sell", true, 100, 1, 0}});
    Structure* st[] = {StructureAt(*g, 0), StructureAt(*g, 1), StructureAt(*g, 2)};
    // Taken before the first Init can start a pop-in. The last loop walks the blocks in this same
    // order, which is what lets `n` find the matching entry.
    std::vector<std::pair<glm::vec3, glm::vec3>> rest;
    for (Structure* x : st)
      for (const auto& b : x->blocks)
        rest.emplace_back(b->transform().localPosition(), b->transform().localScale());
    g->Init(k.before);
    s.Frames(k.framesBefore);

    // No frame runs before the next checks: counts, labels, blocks and renderers must be right as
    // soon as Init returns.
    g->Init(k.restore);
    EXPECT_EQ(g->totalDeliveredNum, k.restore) << k.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(st[i]->currentDeliveredNum, k.delivered[i]) << k.name << " structure " << i;
      EXPECT_EQ(Label(*st[i]), k.labels[i]) << k.name << " structure " << i;
    }
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(ActiveBlocks(*st[i]), k.blocks[i]) << k.name << " structure " << i;
      EXPECT_EQ(st[i]->isFinished, k.finished[i]) << k.name << " structure " << i;
      auto* whole =
          st[i]->transform().GetChild(1)->gameObject().GetComponent<engine::MeshRenderer>();
      // Either the whole model is drawn or the blocks are, so going back must swap the renderers
      // as well as the counts.
      EXPECT_EQ(whole->enabled(), k.finished[i]) << k.name << " structure " << i;
      for (const auto& b : st[i]->blocks)
        EXPECT_EQ(b->GetComponent<engine::MeshRenderer>()->enabled(), !k.finished[i])
            << k.name << " structure " << i;
    }
    // Lets the pop-ins end and the group walk forward frame by frame, as far as index 2 in
    // "ahead".
    s.Frames(s.FramesFor(0.6f));
    EXPECT_EQ(g->currentStructure.get(), st[k.current]) << k.name;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Current(*st[i]), i == k.current) << k.name;
    size_t n = 0;
    for (Structure* x : st)
      for (const auto& b : x->blocks) {
        EXPECT_NEAR(glm::distance(b->transform().localPosition(), rest[n].first), 0.0f, 1e-5f)
            << k.name << " " << b->name;
        EXPECT_NEAR(glm::distance(b->transform().localScale(), rest[n].second), 0.0f, 1e-5f)
            << k.name << " " << b->name;
        ++n;
      }
  }
}

// A delivery pays at once. Near the player the item flies to the delivery area
// and the counter shows the money as the coin icon lands; 10 or more units
// away (top view off) the item vanishes and the counter shows it at once.
TEST(StructureTest, FarDeliveriesPayAtOnceUnlessTheTopViewIsOn) {
  struct Case {
    float playerAway;
    bool topView;
    bool flies;
  };
  const Case cases[] = {{3.0f, false, true},
                        {9.9f, false, true},
                        {10.0f, false, false},
                        {25.0f, false, false},
                        {25.0f, true, true}};
  for (const Case& k : cases) {
    ItemScene s;
    s.MakeDisplay();
    StructureGroup* g = Spawn(s, {{"Sell", true, 100, 6, 0}});
    Structure* sell = StructureAt(*g, 0);
    const glm::vec3 area = sell->DeliveryPoint();
    // The distance is measured from the delivery area to the player.
    const glm::vec3 workerAt = area + glm::vec3(0, 0, -5);
    s.MakeCharacter("Player", "Player", 50, area + glm::vec3(k.playerAway, 0, 0));
    auto worker = s.MakeCharacter("Worker", "Worker", 12, workerAt);
    GameManager::Instance().topViewMode = k.topView;
    s.Frame();
    s.Fill(worker, 1);
    engine::Handle<engine::GameObject> item(&worker.stack->TopProp()->gameObject());
    ASSERT_TRUE(DeliverOnce(s, *sell, worker));
    const std::string what = std::to_string(k.playerAway) + (k.topView ? " top view" : "");
    EXPECT_EQ(ItemScene::Money(), 6) << what << ": paid at the delivery";
    if (k.flies) {
      EXPECT_TRUE(item) << what;
      EXPECT_EQ(UIDisplay::ShownMoney(ItemScene::Money()), 0) << what;
      s.Frames(s.FramesFor(2.1f));
      EXPECT_EQ(UIDisplay::ShownMoney(ItemScene::Money()), 6) << what << ": the coins landed";
    } else {
      EXPECT_FALSE(item) << what;
      EXPECT_EQ(ItemScene::Money(), 6) << what;
      EXPECT_EQ(UIDisplay::AllIconsInFlight(), 0) << what;
      EXPECT_EQ(engine::Tween::ActiveCount(), 0) << what;
    }
    EXPECT_EQ(worker.player->curLoadCapacity, 0) << what;
    EXPECT_EQ(sell->currentDeliveredNum, 1) << what;
  }
}

// The whole road through physics: a character standing in the trigger volume
// hands over one item per 0.2 s, and the money follows by the reward.
TEST(StructureTest, CharacterStandingInTheVolumeDeliversEveryFifthOfASecond) {
  ItemScene s;
  s.MakeDisplay();
  // A price of 30 against 20 items keeps the hut unfinished, so completion never cuts the
  // deliveries short.
  StructureGroup* g = Spawn(s, {{"Hut", false, 30, 3, 6}, {"Sell", true, 100, 1, 0}});
  Structure* hut = StructureAt(*g, 0);
  auto c = s.MakeCharacter("Player", "Player", 50, hut->transform().position());
  s.Frame();
  s.Fill(c, 20);
  // Fill runs frames while the character already stands in the volume, so items may have gone over
  // before this point; only the difference is measured.
  const int before = hut->currentDeliveredNum;
  s.Frames(s.FramesFor(1.0f));
  const int handed = hut->currentDeliveredNum - before;
  // 1.0 / 0.2 = 5, give or take one for where the timer stood when the second began.
  EXPECT_GE(handed, 4);
  EXPECT_LE(handed, 6);
  s.Frames(s.FramesFor(2.1f));
  // Only a lower bound, because deliveries made outside the measured second pay 3 each as well.
  EXPECT_GE(ItemScene::Money(), 3 * handed);
  EXPECT_EQ(c.player->curLoadCapacity, 20 - hut->currentDeliveredNum);
}

}  // namespace

// The money is the wallet's from the moment of the delivery: a save while the
// item flies to the delivery area, or while its coins fly to the counter,
// holds what a save after everything landed holds, and the counter catches up
// as the coins land.
TEST(StructureTest, ASaveDuringADeliveryHoldsWhatASaveAfterItHolds) {
  // The save is written to a folder of this test's own.
  const std::string previousData = engine::Files::persistentDataPath();
  const std::filesystem::path data = testing_support::ScratchPath("quarry-structure", "data");
  std::filesystem::create_directories(data);
  engine::Files::SetPersistentDataPath(data.string());
  testing_support::ResetGameServices();
  ItemScene s;
  s.MakeDisplay();
  GameSave* save = s.world().CreateObject("GameStart")->AddComponent<GameSave>();
  StructureGroup* g = Spawn(s, {{"Sell", true, 100, 6, 0}});
  Structure* sell = StructureAt(*g, 0);
  auto c = s.MakeCharacter("Player", "Player", 50, sell->DeliveryPoint() + glm::vec3(0, 0, -3));
  s.Frame();
  s.Fill(c, 1);
  const Wallet& wallet = GameManager::Instance().state.wallet;
  auto savedMoney = [&] {
    TimerMgr::Instance().Update(1.1f);  // saves are a second of game time apart
    EXPECT_TRUE(save->SaveSwitch());
    save->SaveEvent(nullptr);
    return GameCfgMgr::Instance().cfgs.at(0).money;
  };
  auto shown = [&] { return UIDisplay::ShownMoney(wallet.Balance()); };

  ASSERT_TRUE(DeliverOnce(s, *sell, c));
  EXPECT_EQ(wallet.Balance(), 6) << "credited at the delivery";
  EXPECT_EQ(shown(), 0) << "the item is still on its way";
  EXPECT_EQ(savedMoney(), 6) << "item in the air";

  s.Frames(s.FramesFor(1.2f));
  ASSERT_EQ(UIDisplay::AllIconsInFlight(), 1);
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(savedMoney(), 6) << "coin in the air";

  s.Frames(s.FramesFor(1.2f));
  ASSERT_EQ(UIDisplay::AllIconsInFlight(), 0);
  EXPECT_EQ(shown(), 6) << "the counter caught up";
  EXPECT_EQ(savedMoney(), 6) << "all landed";
  EXPECT_EQ(wallet.Balance(), 6) << "paid once";
  testing_support::ResetGameServices();
  engine::Files::SetPersistentDataPath(previousData);
  std::filesystem::remove_all(data);
}
