/*
 * Takes items through being buried, lying free and riding on a back, and checks what each state
 * does to their physics, lifetime and pay. Most tests build an ItemScene, make a character and
 * some items, call Touch or let the character walk into an item, then step frames and read the
 * result. Time limits are checked by stopping just before and just after them, with FramesFor
 * turning seconds into frames. A frame usually runs before the first touch, because the backpack
 * has no slots until then.
 */
#include <gtest/gtest.h>

#include "items/item_fixture.h"

namespace {

using items_test::ItemScene;

TEST(PropTest, StateSwitchSetsPhysicsAndMaterialOfEachState) {
  struct Case {
    EPropState state;
    bool kinematic;
    bool colliderOn;
    const char* material;
  };
  const Case cases[] = {
      {EPropState::InDirt, true, false, "MaterIals/Items/Wood/Wood_InDirt"},
      {EPropState::InFreedom, false, true, "MaterIals/Items/Wood/Wood_InFreedom"},
      {EPropState::InStack, true, false, "MaterIals/Items/Wood/Wood_InStack"},
  };
  ItemScene s;
  for (const Case& c : cases) {
    // Each case starts from a free item that is already moving, so the switch has something to
    // stop. The buried and stacked cases must bring the velocity from (1, 2, 3) to zero; the free
    // case checks only that the body is not kinematic.
    Prop* p = s.MakeProp(EPropType::Wood, {0, 5, 0}, EPropState::InFreedom);
    p->GetComponent<engine::Rigidbody>()->SetVelocity({1, 2, 3});
    p->StateSwitch(c.state);
    EXPECT_EQ(p->propState, c.state);
    auto* body = p->GetComponent<engine::Rigidbody>();
    EXPECT_EQ(body->isKinematic, c.kinematic) << EPropStateName(c.state);
    if (c.kinematic) {
      EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
    }
    EXPECT_EQ(p->GetComponent<engine::Collider>()->enabled(), c.colliderOn);
    auto expected = engine::Resources::Load<engine::Material>(c.material);
    // Checked before the comparison, because a missing asset would give null on both sides and
    // pass as equal.
    ASSERT_NE(expected, nullptr) << c.material;
    EXPECT_EQ(p->GetComponent<engine::MeshRenderer>()->sharedMaterial(), expected);
  }
}

// A free item expires after itemDisappearTime of game time; only free time
// counts, so a buried item gets the full time after release and an item
// picked up before expiring stays.
TEST(PropTest, FreeTimeCountsOnlyWhileFree) {
  ItemScene s;
  auto c = s.MakeCharacter();
  s.Frame();  // the backpack builds its slots
  Prop* loose = s.MakeProp(EPropType::Stone, {5, 0, 0});
  Prop* buried = s.MakeProp(EPropType::Stone, {6, 0, 0}, EPropState::InDirt);
  Prop* taken = s.MakeProp(EPropType::Stone, {7, 0, 0});
  // Gravity does not move kinematic bodies, so the items stay where they are for the 60 s or so
  // that this test simulates.
  for (Prop* p : {loose, buried, taken}) p->GetComponent<engine::Rigidbody>()->SetKinematic(true);
  // An expired item is destroyed and its raw pointer dangles, so the checks after that point go
  // through handles, which turn false.
  engine::Handle<Prop> hLoose(loose), hBuried(buried), hTaken(taken);

  s.Frames(s.FramesFor(10.0f));
  ASSERT_TRUE(hTaken);
  s.Touch(*taken, c);
  EXPECT_EQ(taken->propState, EPropState::InStack);

  // The limit here is 15 s: 10 + 4.9 = 14.9 s keeps the loose item and 0.2 s more, 15.1 s in all,
  // removes it. The taken item was picked up with about 5 s left.
  s.Frames(s.FramesFor(4.9f));
  EXPECT_TRUE(hLoose) << "gone before 15 s";
  s.Frames(s.FramesFor(0.2f));
  EXPECT_FALSE(hLoose) << "still there after 15 s";
  EXPECT_TRUE(hBuried);
  // The timer counts down from the full time, so reading 15 after 15.1 s shows that it did not run
  // at all while the item was buried.
  EXPECT_NEAR(hBuried->destoryTimer, 15.0f, 1e-4f);

  // The count starts only here: the item lasts 14.9 s more and is gone at 15.1 s, although it has
  // existed for about twice that long.
  hBuried->StateSwitch(EPropState::InFreedom);
  s.Frames(s.FramesFor(14.9f));
  EXPECT_TRUE(hBuried);
  s.Frames(s.FramesFor(0.2f));
  EXPECT_FALSE(hBuried);

  s.Frames(s.FramesFor(30.0f));
  EXPECT_TRUE(hTaken) << "a stacked item must never expire";
}

TEST(PropTest, NoFreeTimeDestroysEveryItemOnItsFirstFrame) {
  for (int seconds : {0, -3}) {
    ItemScene s;
    // Set before the items are made. With a time of zero or less even a buried item goes, whereas
    // with a positive time being buried stops its clock.
    GameManager::Instance().tuning.itemDisappearTime = seconds;
    engine::Handle<Prop> buried(s.MakeProp(EPropType::Soil, {0, 0, 0}, EPropState::InDirt));
    engine::Handle<Prop> loose(s.MakeProp(EPropType::Diamonds, {2, 0, 0}));
    s.Frame();
    EXPECT_FALSE(buried) << seconds;
    EXPECT_FALSE(loose) << seconds;
  }
}

TEST(PropTest, FullCharacterLeavesItemsButStillCollectsCoins) {
  ItemScene s;
  s.MakeDisplay();
  auto c = s.MakeCharacter("Player", "Player", 1);
  s.Frame();
  c.player->curLoadCapacity = 1;
  for (EPropType t : {EPropType::Stone, EPropType::Wood, EPropType::Soil, EPropType::Diamonds}) {
    Prop* p = s.MakeProp(t, {1, 0, 0});
    s.Frame();
    // A frame recounts the load from the slots, which are empty here, and would put it back to 0.
    // Setting it again just before the touch keeps the character full at 1 of 1.
    c.player->curLoadCapacity = 1;
    s.Touch(*p, c);
    EXPECT_EQ(p->propState, EPropState::InFreedom) << EPropTypeName(t);
    EXPECT_EQ(p->transform().parent(), nullptr);
    EXPECT_EQ(c.player->curLoadCapacity, 1);
  }
  engine::Handle<Prop> coin(s.MakeProp(EPropType::Coin, {1, 0, 0}));
  s.Frame();
  // A coin does not need room, so the full character still takes it. The object goes during the
  // next frame while its icon flies for 1.5 s; after 1.6 s the icon has landed and the wallet
  // holds the coin's 50.
  s.Touch(*coin, c);
  s.Frame();
  EXPECT_FALSE(coin) << "a touched coin is used up";
  EXPECT_EQ(UIDisplay::AllIconsInFlight(), 1);
  s.Frames(s.FramesFor(1.6f));
  EXPECT_EQ(ItemScene::Money(), 50);
}

TEST(PropTest, TouchOnlyByCharactersAndOnlyWhenFree) {
  struct Case {
    const char* tag;
    EPropState state;
    bool taken;
  };
  const Case cases[] = {
      {"Player", EPropState::InFreedom, true},    {"Worker", EPropState::InFreedom, true},
      {"Untagged", EPropState::InFreedom, false}, {"Player", EPropState::InDirt, false},
      {"Worker", EPropState::InStack, false},
  };
  for (const Case& k : cases) {
    ItemScene s;
    auto c = s.MakeCharacter("Someone", k.tag);
    s.Frame();
    Prop* p = s.MakeProp(EPropType::Stone, {1, 0, 0}, k.state);
    s.Frame();
    s.Touch(*p, c);
    // The parent shows whether the item was taken, since a picked-up item becomes a child of its
    // slot. The state would not do: the last case starts in InStack without having been picked up
    // by anyone.
    EXPECT_EQ(p->transform().parent() != nullptr, k.taken)
        << k.tag << " " << EPropStateName(k.state);
    EXPECT_EQ(c.player->curLoadCapacity, k.taken ? 1 : 0);
  }
}

TEST(PropTest, CoinTouchedTwiceInOneStepPaysOnce) {
  ItemScene s;
  s.MakeDisplay();
  auto a = s.MakeCharacter("Player", "Player");
  auto b = s.MakeCharacter("Worker", "Worker");
  s.Frame();
  Prop* coin = s.MakeProp(EPropType::Coin, {1, 0, 0});
  s.Frame();
  // No frame runs between the touches, and a destroyed object stays until the end of its frame, so
  // the second character still meets the coin. It must pay 50 and not 100; the 2 s wait outlasts
  // the icon's 1.5 s flight.
  s.Touch(*coin, a);
  s.Touch(*coin, b);
  s.Frames(s.FramesFor(2.0f));
  EXPECT_EQ(ItemScene::Money(), 50);
}

TEST(PropTest, FreeItemLosesHalfItsHorizontalSpeedEveryFrame) {
  ItemScene s;
  // Without gravity only the damping changes the velocity: x goes 8, 4, 2 and z goes -4, -2 on its
  // first frame, while y stays at 3.
  engine::Physics::SetGravity({0, 0, 0});
  Prop* p = s.MakeProp(EPropType::Stone, {0, 20, 0});
  s.Frame();
  auto* body = p->GetComponent<engine::Rigidbody>();
  body->SetVelocity({8, 3, -4});
  s.Frame();
  EXPECT_NEAR(body->velocity().x, 4.0f, 1e-3f);
  EXPECT_NEAR(body->velocity().z, -2.0f, 1e-3f);
  EXPECT_NEAR(body->velocity().y, 3.0f, 1e-3f) << "vertical speed is not damped";
  s.Frame();
  EXPECT_NEAR(body->velocity().x, 2.0f, 1e-3f);
  EXPECT_NEAR(body->velocity().y, 3.0f, 1e-3f);
}

// The item finds its body again when its object's components change: a body
// destroyed is let go, a body added later is damped from its next frame.
TEST(PropTest, DampingFollowsTheBodyTheItemHasNow) {
  ItemScene s;
  engine::Physics::SetGravity({0, 0, 0});
  Prop* p = s.MakeProp(EPropType::Stone, {0, 20, 0});
  s.Frame();
  engine::Destroy(p->GetComponent<engine::Rigidbody>());
  s.Frames(2);  // gone at the end of the first, never touched in the second
  ASSERT_EQ(p->GetComponent<engine::Rigidbody>(), nullptr);
  auto* body = p->gameObject().AddComponent<engine::Rigidbody>();
  // This frame lets the item find the new body. The velocity is set only afterwards, so exactly
  // one damping step is measured, from 8 to 4.
  s.Frame();
  body->SetVelocity({8, 0, 0});
  s.Frame();
  EXPECT_NEAR(body->velocity().x, 4.0f, 1e-3f);
}

TEST(PropTest, FallingSpeedIsLeftToGravity) {
  ItemScene s;
  Prop* p = s.MakeProp(EPropType::Stone, {0, 50, 0});
  s.Frame();
  // Half a second of normal gravity gives about -4.9, so -4 leaves some margin. If the vertical
  // speed were halved each frame too, it would level off far below that.
  s.Frames(s.FramesFor(0.5f));
  EXPECT_LT(p->GetComponent<engine::Rigidbody>()->velocity().y, -4.0f);
}

// The pick-up: x and z over 0.2 s, up 2 above the slot in 0.1 s, down in 0.1 s,
// then a snap to the slot's origin with no rotation, wherever the slot went.
TEST(PropTest, PickUpArcTakesPointTwoSecondsAndSnapsIntoTheSlot) {
  ItemScene s;
  auto c = s.MakeCharacter();
  s.Frame();
  Prop* p = s.MakeProp(EPropType::Stone, {3, 0.1f, 2});
  p->transform().SetEulerAngles({30, 40, 50});
  s.Frame();
  // Read before the touch, because the item occupies this slot from then on and the backpack would
  // offer another one.
  engine::Transform* slot = c.stack->AvailableSlot();
  ASSERT_NE(slot, nullptr);
  const glm::vec3 target = slot->position();
  s.Touch(*p, c);
  // The slot is taken when the flight starts, not when it ends, so a second item picked up
  // meanwhile cannot be sent to the same place.
  EXPECT_EQ(p->transform().parent(), slot);
  EXPECT_EQ(p->propState, EPropState::InStack);
  EXPECT_TRUE(slot->gameObject().GetComponent<PropContainer>()->isContaining);
  EXPECT_EQ(p->backpack.get(), c.stack);

  s.Frames(s.FramesFor(0.1f));
  EXPECT_NEAR(p->transform().position().y, target.y + 2.0f, 1e-3f);
  // Stops one frame short of the full 0.2 s, so that the next frame is the one that lands the
  // item.
  s.Frames(s.FramesFor(0.1f) - 1);
  EXPECT_GT(glm::length(p->transform().localPosition()), 1e-3f) << "landed early";
  // The character moves during the last frame: the item follows its slot.
  c.object->transform().Translate({0.5f, 0, 0});
  s.Frame();
  EXPECT_NEAR(glm::length(p->transform().localPosition()), 0.0f, 1e-6f);
  const glm::quat q = p->transform().localRotation();
  // A quaternion and its negative are the same rotation, so no rotation means w is 1 or -1. The
  // item began turned by (30, 40, 50).
  EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(p->transform().position(), slot->position()), 0.0f, 1e-5f);
}

// A hand-over leaves the slot at once; the carrier's load drops at the next
// recount while the item still flies. The payer has credited the money at the
// hand-over; the counter shows it with the coin icon 2 s after the call (0.5 s
// flight + 1.5 s icon), and the item itself pays nothing.
TEST(PropTest, TranslateToCostLeavesAtOnceAndShowsThePayTwoSecondsLater) {
  ItemScene s;
  s.MakeDisplay();
  auto c = s.MakeCharacter();
  s.Frame();
  Prop* p = s.MakeProp(EPropType::Wood, {1, 0, 0});
  s.Frame();
  s.Touch(*p, c);
  s.Frames(s.FramesFor(0.3f));
  ASSERT_EQ(c.player->curLoadCapacity, 1);
  engine::Handle<Prop> item(p);
  auto shown = [] { return UIDisplay::ShownMoney(ItemScene::Money()); };

  GameManager::Instance().state.wallet.Credit(7);
  ASSERT_TRUE(c.stack->PropTranslateToCost(glm::vec3(4, 1, 4), 7));
  EXPECT_EQ(item->transform().parent(), nullptr) << "still in its slot";
  s.Frame();
  EXPECT_EQ(c.player->curLoadCapacity, 0);
  EXPECT_EQ(c.stack->TopProp(), nullptr);
  EXPECT_TRUE(item) << "the item flies on";
  EXPECT_EQ(shown(), 0);

  // One frame has already run since the hand-over, so this stops one frame before the 0.5 s are
  // over and the single frame below completes them. The icon's 1.5 s are split the same way, which
  // pins both moments to the exact frame.
  s.Frames(s.FramesFor(0.5f) - 2);
  EXPECT_TRUE(item);
  s.Frame();
  EXPECT_FALSE(item) << "gone when it lands";
  EXPECT_EQ(UIDisplay::AllIconsInFlight(), 1);
  s.Frames(s.FramesFor(1.5f) - 1);
  EXPECT_EQ(shown(), 0) << "shown before the icon arrived";
  s.Frame();
  EXPECT_EQ(shown(), 7);
  EXPECT_EQ(ItemScene::Money(), 7);
  EXPECT_EQ(UIDisplay::AllIconsInFlight(), 0);
}

// The money was credited at the hand-over: an item destroyed on its way takes
// only its picture with it.
TEST(PropTest, DestroyingAFlyingItemShowsItsPayAtOnce) {
  ItemScene s;
  s.MakeDisplay();
  auto c = s.MakeCharacter();
  s.Frame();
  Prop* p = s.MakeProp(EPropType::Diamonds, {1, 0, 0});
  s.Frame();
  s.Touch(*p, c);
  s.Frames(s.FramesFor(0.3f));
  GameManager::Instance().state.wallet.Credit(40);
  c.stack->PropTranslateToCost(glm::vec3(5, 0, 0), 40);
  // Half way through the 0.5 s flight: the wallet holds 40 but the counter still keeps it back.
  // Destroying the item must release that amount and end its tweens, or the counter would stay 40
  // short for good.
  s.Frames(s.FramesFor(0.25f));
  EXPECT_EQ(UIDisplay::ShownMoney(ItemScene::Money()), 0);
  engine::Destroy(&p->gameObject());
  s.Frames(s.FramesFor(3.0f));
  EXPECT_EQ(ItemScene::Money(), 40);
  EXPECT_EQ(UIDisplay::ShownMoney(ItemScene::Money()), 40);
  EXPECT_EQ(UIDisplay::AllIconsInFlight(), 0);
  EXPECT_EQ(engine::Tween::ActiveCount(), 0);
}

TEST(PropTest, CharacterWalkingIntoAFreeItemPicksItUp) {
  ItemScene s;
  auto c = s.MakeCharacter("Player", "Player", 50, {0, 0, 0});
  engine::GameObject* floor = s.world().CreateObject("Floor");
  // The box is 1 high and centred at -0.5, so its top lies at y = 0.
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
  s.Frame();
  Prop* p = s.MakeProp(EPropType::Stone, {1.5f, 0.1f, 0});
  s.Frames(10);
  auto* mover = c.object->GetComponent<engine::CharacterMover>();
  // No Touch here: the contact has to come from the movement itself. Sixty steps of 0.05 cover 3
  // units, twice the distance to the item, and the bound ends the loop even if the pick-up never
  // happens.
  for (int i = 0; i < 60 && p->propState == EPropState::InFreedom; ++i) {
    mover->Move({0.05f, -0.02f, 0});
    s.Frame();
  }
  EXPECT_EQ(p->propState, EPropState::InStack);
  EXPECT_EQ(p->transform().parent()->parent(), &c.stack->transform());
}

TEST(PropTest, LocalPositionToPlayerTruncatesTowardZero) {
  struct Case {
    int id;
    glm::vec3 expected;
  };
  // Three to a row: x is id % 3 and y is id / 3, so 5 gives (2, 1) and 9 gives (0, 3). For -4, C++
  // division gives -1 and remainder -1, where rounding down would give -2 and 2.
  const Case cases[] = {{0, {0, 0, -1}}, {5, {2, 1, -1}}, {9, {0, 3, -1}}, {-4, {-1, -1, -1}}};
  for (const Case& c : cases) EXPECT_EQ(Prop::GetLocalPositionToPlayer(c.id), c.expected) << c.id;
}

}  // namespace
