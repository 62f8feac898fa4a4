// Overlap and contact callbacks: counts over steps, both sides, run-time
// switches, disabled colliders and objects, layers, compound bodies.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

std::vector<std::string> Expected(const std::string& other, int stays) {
  std::vector<std::string> v{"begin:" + other};
  for (int i = 0; i < stays; ++i) v.push_back("stay:" + other);
  v.push_back("end:" + other);
  return v;
}

struct PassCase {
  const char* name;
  bool movingIsTrigger;  // else the still box is the trigger
  bool dynamic;          // moved by its velocity, else by its transform
};
void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

class OverlapPass : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};

// A sphere of radius 0.25 crosses a 2-unit box in steps of 0.5: its centre is
// strictly within 1.25 of the box centre on five steps (x = -1 ... 1).
TEST_P(OverlapPass, BeginStayEndCountsOnBothSides) {
  const PassCase& c = GetParam();
  GameObject* still = Object("Still", {0, 0, 0});
  Box(still, {2, 2, 2}, !c.movingIsTrigger);
  auto* stillRec = still->AddComponent<Recorder>();

  GameObject* moving = Object("Moving", {-3.0f, 0, 0});
  Sphere(moving, 0.25f, c.movingIsTrigger);
  Rigidbody* rb = Body(moving, !c.dynamic);
  rb->useGravity = false;
  auto* movingRec = moving->AddComponent<Recorder>();
  if (c.dynamic) {
    // Contacts are found before each step integrates, so the first step sees x = -3.
    rb->SetVelocity({25.0f, 0, 0});
  }

  for (int k = 0; k < 13; ++k) {
    if (!c.dynamic) moving->transform().SetPosition({-3.0f + 0.5f * k, 0, 0});
    Step();
  }
  EXPECT_EQ(stillRec->log, Expected("Moving", 5));
  EXPECT_EQ(movingRec->log, Expected("Still", 5));
  EXPECT_EQ(physics().overlapPairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OverlapPass,
                         ::testing::Values(PassCase{"KinematicThroughTrigger", false, false},
                                           PassCase{"DynamicThroughTrigger", false, true},
                                           PassCase{"TriggerOnBodyThroughSolid", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The callbacks of one step come in the order their colliders were made in,
// whenever each overlap began.
TEST_F(PhysicsTest, CallbacksOfAStepComeInTheOrderTheCollidersWereMade) {
  Box(Object("A", {-0.5f, 0, 0}), {1, 1, 1}, true);
  Box(Object("B", {1, 0, 0}), {1, 1, 1}, true);
  GameObject* probe = Object("Probe", {1, 0, 0});  // in B only
  Sphere(probe, 0.25f);
  Body(probe, true);
  auto* rec = probe->AddComponent<Recorder>();
  Step();
  EXPECT_EQ(rec->log, (std::vector<std::string>{"begin:B", "stay:B"}));
  rec->Clear();
  probe->GetComponent<SphereCollider>()->radius = 1.2f;  // now in A as well
  Step();
  EXPECT_EQ(rec->log, (std::vector<std::string>{"begin:A", "stay:A", "stay:B"}));
  EXPECT_EQ(physics().overlapPairCount(), 2u);
}

TEST_F(PhysicsTest, EveryListeningComponentOfAnObjectHears) {
  Box(Object("Zone", {0, 0, 0}), {2, 2, 2}, true);
  GameObject* probe = Object("Probe", {0, 0, 0});
  Sphere(probe, 0.25f);
  Body(probe, true);
  std::vector<Recorder*> recorders;
  for (int i = 0; i < 20; ++i) recorders.push_back(probe->AddComponent<Recorder>());
  Step();
  for (Recorder* r : recorders)
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin:Zone", "stay:Zone"}));
}

// A probe next to a 2-unit trigger box: its near side at x = 1 + gap. Shapes
// overlap only when the gap is below zero, far or near the surface.
struct NearCase {
  const char* name;
  int shape;  // 0 sphere, 1 upright capsule, 2 box turned 30 degrees about y, 3 capsule along x
  float gap;
  bool overlaps;
};
void PrintTo(const NearCase& c, std::ostream* os) {
  *os << c.name;
}

class NearSurface : public PhysicsTest, public ::testing::WithParamInterface<NearCase> {};

TEST_P(NearSurface, OverlapsOnlyWhenTheShapesMeet) {
  const NearCase& c = GetParam();
  Box(Object("Zone", {0, 0, 0}), {2, 2, 2}, true);
  // How far the probe reaches towards the zone from its centre; a box's edges
  // are rounded by its 0.04 margin.
  const float turned = 0.46f * (std::cos(0.5236f) + std::sin(0.5236f)) + 0.04f;
  const float reach[] = {0.5f, 0.3f, turned, 0.8f};
  GameObject* probe = Object("Probe", {1 + c.gap + reach[c.shape], 0, 0});
  if (c.shape == 0) Sphere(probe, 0.5f);
  if (c.shape == 1 || c.shape == 3) {
    auto* cap = probe->AddComponent<engine::CapsuleCollider>();
    cap->radius = 0.3f;
    cap->height = 1.6f;
    cap->direction = c.shape == 1 ? 1 : 0;
  }
  if (c.shape == 2) {
    probe->transform().SetRotation(glm::angleAxis(0.5236f, glm::vec3(0, 1, 0)));
    Box(probe, {1, 1, 1});
  }
  Body(probe, true);
  auto* rec = probe->AddComponent<Recorder>();
  Step();
  EXPECT_EQ(rec->begins, c.overlaps ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, NearSurface,
    ::testing::Values(
        NearCase{"SphereDeepIn", 0, -1.5f, true}, NearCase{"SphereIn", 0, -0.05f, true},
        NearCase{"SphereJustIn", 0, -0.002f, true}, NearCase{"SphereJustOut", 0, 0.002f, false},
        NearCase{"SphereOut", 0, 0.05f, false}, NearCase{"CapsuleIn", 1, -0.05f, true},
        NearCase{"CapsuleJustIn", 1, -0.002f, true}, NearCase{"CapsuleJustOut", 1, 0.002f, false},
        NearCase{"CapsuleOut", 1, 0.05f, false}, NearCase{"CapsuleEndOnIn", 3, -0.05f, true},
        NearCase{"CapsuleEndOnJustIn", 3, -0.002f, true},
        NearCase{"CapsuleEndOnOut", 3, 0.05f, false}, NearCase{"TurnedBoxIn", 2, -0.05f, true},
        NearCase{"TurnedBoxJustIn", 2, -0.002f, true},
        NearCase{"TurnedBoxJustOut", 2, 0.002f, false}, NearCase{"TurnedBoxOut", 2, 0.05f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ColliderSwitchedToTriggerAtRunTimeOverlapsInsteadOfTouching) {
  GameObject* block = Object("Block", {0, 0, 0});
  BoxCollider* blockBox = Box(block, {2, 2, 2});
  auto* blockRec = block->AddComponent<Recorder>();
  GameObject* probe = Object("Probe", {0, 0.5f, 0});
  Sphere(probe, 0.5f);
  Body(probe, true);
  auto* probeRec = probe->AddComponent<Recorder>();

  Step(3);
  EXPECT_EQ(blockRec->contacts, 1);  // solid: one contact begin, no overlaps
  EXPECT_EQ(probeRec->contacts, 1);
  EXPECT_EQ(blockRec->begins + blockRec->stays, 0);

  blockBox->SetTrigger(true);
  Step(3);
  EXPECT_EQ(blockRec->begins, 1);
  EXPECT_EQ(blockRec->stays, 3);
  EXPECT_EQ(probeRec->begins, 1);
  EXPECT_EQ(probeRec->stays, 3);

  blockBox->isTrigger = false;  // a plain field write is picked up too
  Step(2);
  EXPECT_EQ(blockRec->ends, 1);
  EXPECT_EQ(probeRec->ends, 1);
  EXPECT_EQ(blockRec->stays, 3);
  EXPECT_EQ(blockRec->contacts, 2);  // touching again as a solid
}

TEST_F(PhysicsTest, DisabledColliderOrInactiveObjectEndsOverlapsAndOverlapsNothing) {
  GameObject* zone = Object("Zone", {0, 0, 0});
  BoxCollider* zoneBox = Box(zone, {4, 4, 4}, true);
  auto* zoneRec = zone->AddComponent<Recorder>();
  GameObject* probe = Object("Probe", {0, 0, 0});
  Sphere(probe, 0.5f);
  Body(probe, true);
  auto* probeRec = probe->AddComponent<Recorder>();

  Step(2);
  ASSERT_EQ(zoneRec->begins, 1);
  ASSERT_EQ(zoneRec->stays, 2);

  // The end is delivered at once, to both sides.
  zoneBox->SetEnabled(false);
  EXPECT_EQ(zoneRec->ends, 1);
  EXPECT_EQ(probeRec->ends, 1);
  Step(3);
  EXPECT_EQ(zoneRec->stays, 2);
  EXPECT_EQ(probeRec->stays, 2);
  EXPECT_EQ(physics().overlapPairCount(), 0u);

  zoneBox->SetEnabled(true);
  Step();
  EXPECT_EQ(zoneRec->begins, 2);
  EXPECT_EQ(probeRec->begins, 2);

  // An inactive object's components hear nothing; the other side hears the end.
  probe->SetActive(false);
  EXPECT_EQ(zoneRec->ends, 2);
  EXPECT_EQ(probeRec->ends, 1);
  Step(2);
  EXPECT_EQ(zoneRec->stays, 3);

  probe->SetActive(true);
  Step();
  EXPECT_EQ(zoneRec->begins, 3);
}

TEST_F(PhysicsTest, ColliderDisabledBeforeItsFirstStepNeverOverlaps) {
  GameObject* zone = Object("Zone", {0, 0, 0});
  Box(zone, {4, 4, 4}, true);
  auto* zoneRec = zone->AddComponent<Recorder>();
  GameObject* probe = Object("Probe", {0, 0, 0});
  SphereCollider* s = Sphere(probe, 0.5f);
  Body(probe, true);
  s->SetEnabled(false);
  Step(3);
  EXPECT_TRUE(zoneRec->log.empty());
}

TEST_F(PhysicsTest, PairsWithoutBodyOrCharacterMakeNoCallbacks) {
  GameObject* a = Object("A", {0, 0, 0});
  Box(a, {2, 2, 2}, true);
  auto* aRec = a->AddComponent<Recorder>();
  GameObject* b = Object("B", {0.5f, 0, 0});
  Box(b, {2, 2, 2}, true);
  GameObject* c = Object("C", {-0.5f, 0, 0});
  Box(c, {2, 2, 2});
  auto* cRec = c->AddComponent<Recorder>();
  Step(3);
  EXPECT_TRUE(aRec->log.empty());
  EXPECT_TRUE(cRec->log.empty());
}

TEST_F(PhysicsTest, LayerMatrixAppliesToTriggersBothWaysAndAtRunTime) {
  GameObject* zone = Object("Zone", {0, 0, 0});
  zone->layer = 4;
  Box(zone, {4, 4, 4}, true);
  auto* zoneRec = zone->AddComponent<Recorder>();
  GameObject* probe = Object("Probe", {0, 0, 0});
  probe->layer = 3;
  Sphere(probe, 0.5f);
  Body(probe, true);

  engine::Physics::IgnoreLayerCollision(3, 4, true);
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(4, 3));
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(3, 3));
  Step(2);
  EXPECT_EQ(zoneRec->begins, 0);

  engine::Physics::IgnoreLayerCollision(4, 3, false);
  Step(2);
  EXPECT_EQ(zoneRec->begins, 1);
  EXPECT_EQ(zoneRec->stays, 2);

  // Moving the probe to an ignored layer ends the overlap.
  engine::Physics::IgnoreLayerCollision(5, 4, true);
  probe->layer = 5;
  Step(2);
  EXPECT_EQ(zoneRec->ends, 1);
  EXPECT_EQ(zoneRec->stays, 2);
}

TEST_F(PhysicsTest, ChildColliderBelongsToTheBodyAboveAndBothObjectsHear) {
  Floor();
  GameObject* floorObj = world().Find("Floor");
  auto* floorRec = floorObj->AddComponent<Recorder>();
  GameObject* cart = Object("Cart", {0, 2.0f, 0});
  Rigidbody* rb = Body(cart, false);
  auto* cartRec = cart->AddComponent<Recorder>();
  GameObject* wheel = Object("Wheel", {0, 0, 0}, cart);
  wheel->transform().SetLocalPosition({0, -0.5f, 0});
  BoxCollider* wheelBox = Box(wheel, {1, 0.5f, 1});
  auto* wheelRec = wheel->AddComponent<Recorder>();

  EXPECT_EQ(wheelBox->attachedRigidbody(), rb);
  Step(100);
  // The wheel's bottom (0.75 below the cart) rests on the floor's top at y = 0.
  EXPECT_NEAR(cart->transform().position().y, 0.75f, 0.03f);
  EXPECT_NEAR(wheel->transform().position().y, 0.25f, 0.03f);
  EXPECT_EQ(floorRec->log, std::vector<std::string>{"contact:Wheel"});
  EXPECT_EQ(wheelRec->log, std::vector<std::string>{"contact:Floor"});
  EXPECT_EQ(cartRec->log, std::vector<std::string>{"contact:Floor"});

  // Without the body the wheel is a static collider of its own.
  rb->SetEnabled(false);
  EXPECT_EQ(wheelBox->attachedRigidbody(), nullptr);
  float y = cart->transform().position().y;
  Step(20);
  EXPECT_FLOAT_EQ(cart->transform().position().y, y);
}

// Turns the other side off from inside its own callback.
class Disabler : public engine::Component {
 public:
  bool destroy = false;
  void OnOverlapBegin(Collider& other) override {
    if (destroy) {
      engine::Destroy(&other.gameObject());
    } else {
      other.SetEnabled(false);
    }
  }
};

TEST_F(PhysicsTest, CallbacksMayDisableOrDestroyTheOtherSide) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "disable");
    GameObject* zone = Object("Zone", {0, 0, 0});
    Box(zone, {4, 4, 4}, true);
    zone->AddComponent<Disabler>()->destroy = destroy;
    auto* zoneRec = zone->AddComponent<Recorder>();
    GameObject* probe = Object("Probe", {0, 0, 0});
    Sphere(probe, 0.5f);
    Body(probe, true);
    auto* probeRec = probe->AddComponent<Recorder>();
    engine::Handle<Recorder> probeHandle(probeRec);

    Step(3);
    if (!destroy) {
      // The zone's components all hear the begin, then the end; the probe's
      // collider was gone before its side was told, so it hears neither.
      EXPECT_EQ(zoneRec->log, (std::vector<std::string>{"begin:Probe", "end:Probe"}));
      EXPECT_TRUE(probeRec->log.empty());
    } else {
      // Destruction waits for the end of the frame: one stay, then the end.
      EXPECT_EQ(zoneRec->log, (std::vector<std::string>{"begin:Probe", "stay:Probe", "end:Probe"}));
      EXPECT_FALSE(probeHandle);
    }
    engine::Destroy(zone);
    if (probeHandle) engine::Destroy(probe);
    Step();
    EXPECT_EQ(physics().colliderCount(), 0u);
  }
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, SleepingBodyInsideATriggerStaysOncePerStep) {
  Floor();
  GameObject* zone = Object("Zone", {0, 1, 0});
  Box(zone, {4, 2, 4}, true);
  auto* zoneRec = zone->AddComponent<Recorder>();
  GameObject* item = Object("Item", {0, 0.5f, 0});
  Box(item, {0.5f, 0.5f, 0.5f});
  Rigidbody* rb = Body(item, false);
  Step(250);  // five seconds: long enough to fall asleep
  ASSERT_TRUE(rb->IsSleeping());
  EXPECT_EQ(zoneRec->begins, 1);
  EXPECT_EQ(zoneRec->stays, 250);
  Step(10);
  EXPECT_EQ(zoneRec->stays, 260);
  EXPECT_EQ(zoneRec->ends, 0);

  // Taking the floor away wakes the item, which falls out of the zone.
  engine::Destroy(world().Find("Floor"));
  Step(60);
  EXPECT_FALSE(rb->IsSleeping());
  EXPECT_LT(item->transform().position().y, -1.0f);
  EXPECT_EQ(zoneRec->ends, 1);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, ChildOfABodySwitchedToTriggerLetsTheBodyFallThrough) {
  Floor();
  auto* floorRec = world().Find("Floor")->AddComponent<Recorder>();
  GameObject* cart = Object("Cart", {0, 1.0f, 0});
  Rigidbody* rb = Body(cart, false);
  GameObject* wheel = Object("Wheel", {0, 0.5f, 0}, cart);
  BoxCollider* wheelBox = Box(wheel, {1, 1, 1});
  Step(60);
  ASSERT_NEAR(cart->transform().position().y, 1.0f, 0.03f);
  EXPECT_EQ(floorRec->contacts, 1);

  wheelBox->SetTrigger(true);
  EXPECT_EQ(wheelBox->attachedRigidbody(), rb);
  Step(10);
  EXPECT_LT(cart->transform().position().y, 0.95f);
  EXPECT_EQ(floorRec->begins, 1);
  EXPECT_EQ(floorRec->log.front(), "contact:Wheel");
}

}  // namespace
}  // namespace physics_test
