/*
 * Checks a backpack's PropStack in a small headless scene: how it builds its grid of slots, and
 * how items enter, leave and are counted. The slots come into being in the first frame, so a test
 * runs one after making the character and before it reads slots or touches items with them. Items
 * then go in through a touch and out through PropTranslateToCost, while PropTranslateTo only flies
 * an item out and back. The fixture switches the Player component off, so the load seen here is
 * set by the pick-up and by the stack's own recount.
 */
#include <gtest/gtest.h>

#include "economy/building.h"
#include "items/item_fixture.h"

namespace {

using items_test::ItemScene;

// A layer holds 3 x 3 = 9 slots and 200 / 9 is 22.2, so whole layers round up to 23, which gives
// 207 slots.
TEST(PropStackTest, GridOfThreeByThreeHasTwentyThreeLayersOf207Slots) {
  ItemScene s;
  auto c = s.MakeCharacter("Player", "Player", 50, {0, 0, 0}, 3, 3);
  c.stack->maxCapacity = 7;  // the first frame always makes room for 200
  s.Frame();
  ASSERT_EQ(c.stack->slots.size(), 207u);
  EXPECT_EQ(c.stack->maxCapacity, 200);
  EXPECT_EQ(c.stack->slotIndex, 207);
  EXPECT_EQ(c.stack->transform().childCount(), 207);
  struct Case {
    int k;
    glm::vec3 cell;  // column, layer, row
  };
  // Slots run by column, then row, then layer: k = column + 3 x row + 9 x layer. Slot 205 is 22 x
  // 9 + 7, and 7 is row 2, column 1.
  const Case cases[] = {{0, {0, 0, 0}}, {2, {2, 0, 0}},  {3, {0, 0, 1}},    {8, {2, 0, 2}},
                        {9, {0, 1, 0}}, {13, {1, 1, 1}}, {205, {1, 22, 2}}, {206, {2, 22, 2}}};
  for (const Case& k : cases) {
    engine::GameObject* slot = c.stack->slots[k.k].get();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->name, "slot" + std::to_string(k.k));
    EXPECT_EQ(slot->GetComponent<PropContainer>()->slotIndex, k.k);
    const glm::vec3 at = slot->transform().localPosition();
    // With a gap of 0.3, slot 205 belongs at (0.3, 6.6, 0.6).
    EXPECT_NEAR(glm::distance(at, k.cell * 0.3f), 0.0f, 1e-4f) << "slot " << k.k;
  }
}

TEST(PropStackTest, AddRoomAppendsOneLayerWithoutRaisingTheNext) {
  ItemScene s;
  auto c = s.MakeCharacter("Player", "Player", 50, {0, 0, 0}, 2, 3);
  s.Frame();
  ASSERT_EQ(c.stack->slots.size(), 204u);  // 34 layers of 6
  // Copied before the call, because AddRoom moves initPosition.
  const glm::vec3 before = c.stack->initPosition;
  c.stack->AddRoom();
  ASSERT_EQ(c.stack->slots.size(), 210u);
  EXPECT_EQ(c.stack->slots.back()->name, "slot209");
  // The new layer starts at the height initPosition already had; afterwards only z has moved on,
  // by three rows of 0.3.
  EXPECT_NEAR(c.stack->slots[204]->transform().localPosition().y, before.y, 1e-5f);
  EXPECT_NEAR(c.stack->initPosition.z, before.z + 3 * 0.3f, 1e-5f);
  EXPECT_NEAR(c.stack->initPosition.y, before.y, 1e-5f);
}

TEST(PropStackTest, BrokenGridSizesStillGiveOneSlotPerRow) {
  ItemScene s;
  // A width of 0 and a length of -2 each count as 1, so a layer is a single slot and 200 layers
  // need no rounding up.
  auto c = s.MakeCharacter("Player", "Player", 50, {0, 0, 0}, 0, -2);
  s.Frame();
  EXPECT_EQ(c.stack->slots.size(), 200u);
}

TEST(PropStackTest, FreshStackIsEmpty) {
  ItemScene s;
  auto c = s.MakeCharacter();
  s.Frame();
  EXPECT_EQ(c.stack->LoadedSlotNum(), 0);
  EXPECT_EQ(c.stack->TopProp(), nullptr);
  EXPECT_EQ(c.stack->AvailableSlot(), &c.stack->slots[0]->transform());
}

// Pick-ups fill the first free slot and hand-overs take the last filled one.
TEST(PropStackTest, LastInFirstOut) {
  ItemScene s;
  s.MakeDisplay();
  auto c = s.MakeCharacter();
  s.Frame();
  Prop* items[3];
  for (int i = 0; i < 3; ++i) {
    items[i] = s.MakeProp(EPropType::Stone, {1.0f + i, 0, 0});
    s.Frame();
    s.Touch(*items[i], c);
  }
  s.Frames(s.FramesFor(0.3f));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(items[i]->transform().parent(), &c.stack->slots[i]->transform());
  EXPECT_EQ(c.stack->TopProp(), &items[2]->transform());
  EXPECT_EQ(c.stack->LoadedSlotNum(), 3);

  // True means an item left. Its slot is free one frame later, so the wood touched next lands in
  // slot 2 again.
  ASSERT_TRUE(c.stack->PropTranslateToCost(glm::vec3(9, 0, 9), 1));
  s.Frame();
  EXPECT_EQ(c.stack->TopProp(), &items[1]->transform());
  Prop* next = s.MakeProp(EPropType::Wood, {2, 0, 0});
  s.Frame();
  s.Touch(*next, c);
  EXPECT_EQ(next->transform().parent(), &c.stack->slots[2]->transform());
  EXPECT_EQ(c.stack->TopProp(), &next->transform());
}

// The stack overwrites the load with its count of filled slots each frame,
// whatever was counted at pick-up or removed behind its back.
TEST(PropStackTest, LoadFollowsFilledSlotsWithinOneFrame) {
  ItemScene s;
  auto c = s.MakeCharacter();
  s.Frame();
  Prop* a = s.MakeProp(EPropType::Soil, {1, 0, 0});
  Prop* b = s.MakeProp(EPropType::Soil, {2, 0, 0});
  s.Frame();
  s.Touch(*a, c);
  s.Touch(*b, c);
  EXPECT_EQ(c.player->curLoadCapacity, 2) << "counted at once at pick-up";
  // A wrong value on purpose: the next frame must replace it with the two filled slots.
  c.player->curLoadCapacity = 17;
  s.Frame();
  EXPECT_EQ(c.player->curLoadCapacity, 2);
  // An item destroyed in its slot stops counting at the next recount.
  engine::Destroy(&b->gameObject());
  s.Frame();
  EXPECT_EQ(c.player->curLoadCapacity, 1);
  EXPECT_FALSE(c.stack->slots[1]->GetComponent<PropContainer>()->isContaining);
}

TEST(PropStackTest, HandOverToABuildingPaysOnlyWhenAnItemLeaves) {
  ItemScene s;
  s.MakeDisplay();
  auto c = s.MakeCharacter();
  engine::GameObject* site = s.world().CreateObject("Site");
  site->transform().SetPosition({3, 0, 3});
  auto* building = site->AddComponent<Building>();
  // The building only lends its position here; switched off, its own component takes no part.
  building->SetEnabled(false);
  s.Frame();

  // An empty backpack has nothing to hand over, so the call reports false.
  EXPECT_FALSE(c.stack->PropTranslateToCost(building->transform().position(), 5));

  Prop* p = s.MakeProp(EPropType::Stone, {1, 0, 0});
  s.Frame();
  s.Touch(*p, c);
  s.Frames(s.FramesFor(0.3f));
  EXPECT_TRUE(c.stack->PropTranslateToCost(building->transform().position(), 5));
  s.Frames(s.FramesFor(2.0f));
  EXPECT_EQ(ItemScene::Money(), 0) << "the building pays at the delivery, not the item";
}

TEST(PropStackTest, FlightToABuildingSettlesBackIntoTheSlot) {
  ItemScene s;
  auto c = s.MakeCharacter();
  engine::GameObject* site = s.world().CreateObject("Site");
  site->transform().SetPosition({3, 0, 3});
  auto* building = site->AddComponent<Building>();
  building->SetEnabled(false);
  s.Frame();
  Prop* p = s.MakeProp(EPropType::Stone, {1, 0, 0});
  s.Frame();
  s.Touch(*p, c);
  s.Frames(s.FramesFor(0.3f));
  engine::Transform* slot = p->transform().parent();
  // Unlike the hand-over with a cost, this flight keeps the item: it ends under the same slot at
  // local zero and still counts as load.
  c.stack->PropTranslateTo(building->transform().position());
  // A quarter of a second in, the item is still in the air, more than 1 above its slot; 0.3
  // seconds later it has settled.
  s.Frames(s.FramesFor(0.25f));
  EXPECT_GT(p->transform().position().y, slot->position().y + 1.0f) << "no arc";
  s.Frames(s.FramesFor(0.3f));
  EXPECT_EQ(p->transform().parent(), slot);
  EXPECT_NEAR(glm::length(p->transform().localPosition()), 0.0f, 1e-6f);
  EXPECT_EQ(c.player->curLoadCapacity, 1);
}

}  // namespace
