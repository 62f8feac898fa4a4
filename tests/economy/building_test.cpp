/*
 * Feeds items to a building one at a time and checks what the count of delivered items brings
 * about: blocks popping in, the sign counting down, the sell area opening and money paid. Each
 * scene is spawned from JSON, a character is filled with items, and the tests then trigger the
 * deliveries themselves through DeliverOnce or OnOverlapStay. Small helpers read the visible
 * result back from the building. Further tests cover who may deliver, when the timer runs or
 * stands still, a count restored from a save, and payment at a distance.
 */
#include <gtest/gtest.h>

#include "characters/ui_joystick.h"
#include "economy/structure_fixture.h"
#include "platform/ui/ui.h"

namespace {

using items_test::ItemScene;
using structure_test::DeliverOnce;

// A building of 3 items per block and 5 blocks in two groups (total 15). The
// block list is given in display order, as the BlockInit command leaves it.
engine::Json BuildingJson(glm::vec3 at, int cur = 0) {
  auto block = [](int i, float y) {
    return engine::Json{{"name", "B" + std::to_string(i)},
                        {"position", {0, y, 0}},
                        {"components", {{{"type", "MeshRenderer"}, {"mesh", "Cube"}}}}};
  };
  // The order of the children matters. Marker has to stay first, because MarkerShown finds it by
  // index. The blocks of each group are listed out of order on purpose, with heights that follow
  // their numbers, so that BlockInit has something to sort.
  return {{"name", "Workshop"},
          {"position", {at.x, at.y, at.z}},
          {"components",
           {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 4}}},
            {{"type", "Building"},
             {"perBlockPrice", 3},
             {"pauseTime", 0.2},
             {"sellPrice", 4},
             {"curLoadCapacity", cur},
             {"blocks",
              {"Groups/Walls/B0", "Groups/Walls/B1", "Groups/Walls/B2", "Groups/Roof/B3",
               "Groups/Roof/B4"}},
             {"sellArea", "SellArea"},
             {"stageText", "Sign"}}}},
          {"children",
           {{{"name", "Marker"}},
            {{"name", "Groups"},
             {"children",
              {{{"name", "Walls"}, {"children", {block(2, 1.0f), block(0, 0.0f), block(1, 0.5f)}}},
               {{"name", "Roof"}, {"children", {block(4, 0.4f), block(3, 0.0f)}}}}}},
            {{"name", "SellArea"}, {"active", false}},
            {{"name", "Sign"}, {"components", {{{"type", "WorldText"}}}}}}}};
}

// The building belongs to the scene's world, so the pointer must not be used after the scene is
// gone.
Building* SpawnBuilding(ItemScene& s, glm::vec3 at, int cur = 0) {
  engine::GameObject* root = s.world().SpawnFromJson(BuildingJson(at, cur));
  return root ? root->GetComponent<Building>() : nullptr;
}

int Shown(const Building& b) {
  int n = 0;
  for (const auto& h : b.blocks) n += h && h->activeSelf() ? 1 : 0;
  return n;
}

std::string Sign(const Building& b) {
  // A missing sign reads as a text no test expects, so it fails a comparison instead of crashing.
  return b.stageText ? b.stageText->text : "<none>";
}

bool MarkerShown(const Building& b) {
  return b.transform().GetChild(0)->gameObject().activeSelf();
}

TEST(BuildingTest, BlockInitListsEachGroupBottomUp) {
  ItemScene s;
  Building* b = SpawnBuilding(s, {20, 0, 0});
  // The JSON already lists the blocks in the right order, so without clearing them the test would
  // pass even if BlockInit did nothing.
  b->blocks.clear();
  b->BlockInit();
  std::vector<std::string> names;
  for (auto& h : b->blocks) names.push_back(h->name);
  // Sorting is by height within a group, not over the whole building: B3 at height 0 still follows
  // B2 at height 1.
  EXPECT_EQ(names, (std::vector<std::string>{"B0", "B1", "B2", "B3", "B4"}));
  b->ActiveAll();
  EXPECT_EQ(Shown(*b), 5);
}

// 3 items per block, 5 blocks: 2 deliveries show nothing and leave 13; the
// 3rd shows block 0 popping in; the 15th completes the building; a 16th is
// still taken and paid without counting.
TEST(BuildingTest, ThreeByFiveRevealsBlocksAndCompletes) {
  ItemScene s;
  s.MakeDisplay();
  Building* b = SpawnBuilding(s, {0, 0, 0});
  auto c = s.MakeCharacter("Player", "Player", 50, {0, 0, -5});
  s.Frame();
  // 15 items complete the building, one more goes in after that, and one is left over.
  s.Fill(c, 17);
  EXPECT_EQ(Shown(*b), 0);
  EXPECT_EQ(Sign(*b), "15");

  for (int i = 0; i < 2; ++i) ASSERT_TRUE(DeliverOnce(s, *b, c));
  EXPECT_EQ(b->curLoadCapacity, 2);
  EXPECT_EQ(Shown(*b), 0);
  EXPECT_EQ(Sign(*b), "13");

  engine::GameObject* first = b->blocks[0].get();
  // A hidden block already sits at its final place, so this is where the animation must bring it
  // back to.
  const glm::vec3 at = first->transform().localPosition();
  ASSERT_TRUE(DeliverOnce(s, *b, c));
  EXPECT_EQ(Shown(*b), 1);
  EXPECT_TRUE(first->activeSelf());
  // The limit is 15, not 20, which leaves room for movement the block has already made by this
  // check.
  EXPECT_LT(first->transform().localPosition().y, at.y - 15.0f) << "pops in from 20 below";
  EXPECT_LT(first->transform().localScale().x, 0.2f);
  s.Frames(s.FramesFor(0.5f));
  EXPECT_NEAR(glm::distance(first->transform().localPosition(), at), 0.0f, 1e-5f);
  EXPECT_NEAR(first->transform().localScale().x, 1.0f, 1e-5f);

  while (b->curLoadCapacity < 14) ASSERT_TRUE(DeliverOnce(s, *b, c));
  EXPECT_TRUE(MarkerShown(*b));
  EXPECT_FALSE(b->sellArea->activeSelf());
  ASSERT_TRUE(DeliverOnce(s, *b, c));
  EXPECT_EQ(b->curLoadCapacity, 15);
  EXPECT_EQ(Shown(*b), 5);
  EXPECT_FALSE(MarkerShown(*b));
  EXPECT_TRUE(b->sellArea->activeSelf());
  EXPECT_EQ(Sign(*b), "0");

  const int carried = c.player->curLoadCapacity;
  ASSERT_TRUE(DeliverOnce(s, *b, c));
  EXPECT_EQ(b->curLoadCapacity, 15);
  EXPECT_EQ(Sign(*b), "0");
  EXPECT_EQ(c.player->curLoadCapacity, carried - 1) << "a complete building still takes items";
  s.Frames(s.FramesFor(2.1f));
  // All 16 deliveries are paid at 4 each, including the one that no longer counted.
  EXPECT_EQ(ItemScene::Money(), 16 * 4);
}

TEST(BuildingTest, EmptyCharacterGetsNothingAndKeepsTheTimer) {
  ItemScene s;
  Building* b = SpawnBuilding(s, {0, 0, 0});
  auto c = s.MakeCharacter("Player", "Player", 50, {0, 0, -5});
  s.Frame();
  EXPECT_FALSE(DeliverOnce(s, *b, c, 40));
  // The timer goes on gathering while there is nothing to hand over, which is why a single stay is
  // enough once the character holds an item.
  EXPECT_GE(b->timer, b->pauseTime);
  EXPECT_EQ(b->curLoadCapacity, 0);
  s.Fill(c, 1);
  b->OnOverlapStay(*c.collider);
  EXPECT_EQ(b->curLoadCapacity, 1) << "the next item goes at once";
}

TEST(BuildingTest, OnlyThePlayerDelivers) {
  ItemScene s;
  Building* b = SpawnBuilding(s, {0, 0, 0});
  auto w = s.MakeCharacter("Worker", "Worker", 12, {0, 0, -5});
  s.Frame();
  s.Fill(w, 2);
  EXPECT_FALSE(DeliverOnce(s, *b, w, 60));
  // Exactly zero: a worker is turned away before any time is gathered, even with items on its
  // back.
  EXPECT_EQ(b->timer, 0.0f);
}

// Dragging the stick inside the volume stops deliveries and freezes the
// timer; letting go resumes them.
TEST(BuildingTest, MovingTheJoystickPausesDeliveries) {
  ItemScene s;
  engine::GameObject* ui = s.world().CreateObject("UICanvas");
  ui->AddComponent<engine::Canvas>();
  engine::GameObject* stickObj = s.world().CreateObject("UIJoystick", &ui->transform());
  engine::RectTransform::Ensure(*stickObj)->SetSizeDelta({1080, 1920});
  engine::GameObject* base = s.world().CreateObject("Background", &stickObj->transform());
  engine::RectTransform::Ensure(*base)->SetSizeDelta({300, 300});
  engine::GameObject* knob = s.world().CreateObject("Thumb", &base->transform());
  engine::RectTransform::Ensure(*knob)->SetSizeDelta({100, 100});
  auto* stick = stickObj->AddComponent<UIJoystick>();
  stick->background = base->GetComponent<engine::RectTransform>();
  stick->thumb = knob->GetComponent<engine::RectTransform>();
  // The building finds the stick through the UI root, so without this line the drag below would go
  // unnoticed.
  UiManager::Instance().uisRoot = ui;

  Building* b = SpawnBuilding(s, {0, 0, 0});
  auto c = s.MakeCharacter("Player", "Player", 50, {0, 0, -5});
  s.Frame();
  s.Fill(c, 3);
  // The drag starts from the base's position on the canvas, so the layout has to be worked out
  // first.
  s.world().System<engine::UiSystem>().Layout();

  // Five stays gather some time but stay below the 0.2 s pause, as the count of 0 further down
  // confirms.
  for (int i = 0; i < 5; ++i) b->OnOverlapStay(*c.collider);
  const float gathered = b->timer;
  ASSERT_GT(gathered, 0.0f);

  engine::PointerEventData e;
  // 80 to the right of the centre, inside the base, which reaches 150 each way.
  e.position = glm::vec2(base->transform().position()) + glm::vec2(80, 0);
  e.pressPosition = glm::vec2(base->transform().position());
  stick->OnBeginDrag(e);
  stick->OnDrag(e);
  ASSERT_FALSE(JoystickAtRest(UiRootJoystick())) << "the test stick did not move";
  for (int i = 0; i < 60; ++i) b->OnOverlapStay(*c.collider);
  // Equal, not just small: the time gathered before the drag is kept, neither added to nor reset.
  EXPECT_EQ(b->timer, gathered) << "the timer ran while the stick moved";
  EXPECT_EQ(b->curLoadCapacity, 0);

  stick->OnEndDrag(e);
  EXPECT_TRUE(DeliverOnce(s, *b, c));
  EXPECT_EQ(b->curLoadCapacity, 1);
}

// A count restored before the first frame shows every earned block on that
// frame, each popping in, and completes the building at once when it is full.
TEST(BuildingTest, RestoredCountShowsOnTheFirstFrame) {
  struct Case {
    int cur, shown;
    bool complete;
  };
  // One block for every 3 full items: 7 gives 2 blocks with one item over, and the sign then reads
  // 15 - 7 = 8.
  const Case cases[] = {{7, 2, false}, {15, 5, true}, {0, 0, false}};
  for (const Case& k : cases) {
    ItemScene s;
    Building* b = SpawnBuilding(s, {0, 0, 0});
    // Runs before the first frame, as a restored save does, and its price replaces the 4 from the
    // JSON.
    b->InIt(k.cur, 9);
    EXPECT_EQ(b->sellPrice, 9);
    s.Frame();
    EXPECT_EQ(Shown(*b), k.shown) << k.cur;
    EXPECT_EQ(!MarkerShown(*b), k.complete) << k.cur;
    EXPECT_EQ(b->sellArea->activeSelf(), k.complete) << k.cur;
    EXPECT_EQ(Sign(*b), std::to_string(15 - k.cur));
    if (k.shown > 0) {
      EXPECT_LT(b->blocks[0]->transform().localScale().x, 0.5f) << "no pop-in";
    }
  }
}

// 10 or more units from the building's origin the top item vanishes and the
// money rises at once: no flight, no coin icon.
TEST(BuildingTest, FarPlayerIsPaidAtOnce) {
  struct Case {
    float away;
    bool flies;
  };
  // The limit itself belongs to the far side: at exactly 10 units nothing flies.
  const Case cases[] = {{9.5f, true}, {10.0f, false}, {30.0f, false}};
  for (const Case& k : cases) {
    ItemScene s;
    s.MakeDisplay();
    Building* b = SpawnBuilding(s, {0, 0, 0});
    auto c = s.MakeCharacter("Player", "Player", 50, {0, 0, -k.away});
    s.Frame();
    s.Fill(c, 1);
    // The handle turns empty when its object is destroyed, so it can be asked after the delivery
    // whether the item is still there. It has to be taken while the item is still on top of the
    // stack.
    engine::Handle<engine::GameObject> item(&c.stack->TopProp()->gameObject());
    ASSERT_TRUE(DeliverOnce(s, *b, c));
    EXPECT_EQ(b->curLoadCapacity, 1) << k.away;
    EXPECT_EQ(c.player->curLoadCapacity, 0) << k.away;
    EXPECT_EQ(ItemScene::Money(), 4) << k.away << ": paid at the delivery";
    if (k.flies) {
      EXPECT_TRUE(item) << k.away;
      // The wallet already holds the 4, but the display holds back what is still on its way, so 0
      // is shown.
      EXPECT_EQ(UIDisplay::ShownMoney(ItemScene::Money()), 0) << k.away;
    } else {
      EXPECT_FALSE(item) << k.away;
      EXPECT_EQ(ItemScene::Money(), 4) << k.away;
      EXPECT_EQ(UIDisplay::AllIconsInFlight(), 0) << k.away;
    }
  }
}

}  // namespace
