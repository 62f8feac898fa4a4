// The character mover: standing, sliding along walls, steps and slopes,
// contact with dynamic bodies, triggers, the off switch, a body on the character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

constexpr float kSkin = 0.08f;

// A wall along x whose face towards the origin is at z = 1.5.
GameObject* Wall(engine::World& w) {
  GameObject* wall = w.CreateObject("Wall");
  wall->transform().SetPosition({0, 1.5f, 2.0f});
  auto* box = wall->AddComponent<BoxCollider>();
  box->size = {40, 3, 1};
  return wall;
}

TEST_F(PhysicsTest, CharacterFallsOntoTheGroundAndStandsThere) {
  Floor();
  CharacterMover* hero = Character("Hero", {0, 1, 0});
  EXPECT_FALSE(hero->isGrounded());
  uint32_t flags = hero->Move({0, -5, 0});
  EXPECT_EQ(flags, engine::kCollidedBelow);
  EXPECT_TRUE(hero->isGrounded());
  EXPECT_NEAR(hero->transform().position().y, kSkin, 1e-3f);
  for (int i = 0; i < 20; ++i) {
    hero->Move({0.05f, -0.5f, 0});
    Step();
  }
  EXPECT_TRUE(hero->isGrounded());
  EXPECT_NEAR(hero->transform().position().y, kSkin, 1e-3f);
  EXPECT_NEAR(hero->transform().position().x, 1.0f, 1e-3f);
  // The reported velocity is the covered distance over the frame time.
  EXPECT_NEAR(hero->velocity().x, 0.05f / 0.02f, 1e-2f);
}

TEST_F(PhysicsTest, CharacterSlidesAlongAWallInsteadOfStopping) {
  Floor();
  Wall(world());
  CharacterMover* hero = Character("Hero", {0, kSkin, 0});
  hero->Move({0, -1, 0});
  uint32_t seen = 0;
  for (int i = 0; i < 40; ++i) {
    seen |= hero->Move({0.1f, -0.5f, 0.1f});
    Step();
  }
  glm::vec3 p = hero->transform().position();
  EXPECT_NEAR(p.z, 1.5f - 0.5f - kSkin, 0.02f);  // held off the wall by the skin
  EXPECT_GT(p.x, 3.8f);                          // kept most of the sideways motion
  EXPECT_NEAR(p.y, kSkin, 1e-3f);
  EXPECT_TRUE(seen & engine::kCollidedSides);
  EXPECT_TRUE(hero->isGrounded());

  // Straight into the wall: no sideways drift at all.
  float x = p.x;
  hero->Move({0, -0.5f, 1.0f});
  EXPECT_NEAR(hero->transform().position().x, x, 1e-4f);
  EXPECT_NEAR(hero->transform().position().z, p.z, 0.02f);
}

// A move first looks only at what lies close along its way; one that is
// pushed further (here out of a block it stands in) must still meet what it
// is pushed towards.
TEST_F(PhysicsTest, ACharacterPushedOutOfABlockStillMeetsTheWallBeyond) {
  Floor();
  Box(Object("Block", {-0.5f, 1.5f, 0}), {0.6f, 3, 3});  // 0.3 into the character's left side
  Box(Object("Wall", {1.35f, 1.5f, 0}), {1, 3, 3});      // face at x = 0.85
  CharacterMover* hero = Character("Hero", {0, kSkin, 0});
  hero->Move({0.1f, -0.1f, 0});
  const float right = hero->transform().position().x + 0.5f;
  EXPECT_GT(right, 0.7f);           // out of the block
  EXPECT_LE(right, 0.85f + 1e-4f);  // not into the wall
  EXPECT_TRUE(hero->collisionFlags() & engine::kCollidedSides);
}

struct ObstacleCase {
  const char* name;
  float stepHeight;  // a box step; 0 for a ramp
  float rampDegrees;
  bool climbs;
};
void PrintTo(const ObstacleCase& c, std::ostream* os) {
  *os << c.name;
}

class Obstacle : public PhysicsTest, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(Obstacle, ClimbsLowStepsAndWalkableSlopesOnly) {
  const ObstacleCase& c = GetParam();
  Floor();
  GameObject* o = Object("Obstacle", {0, 0, 0});
  if (c.stepHeight > 0) {
    o->transform().SetPosition({6.0f, c.stepHeight / 2, 0});
    Box(o, {10, c.stepHeight, 10});  // starts at x = 1
  } else {
    // A ramp whose top face rises from the floor at x = 1.
    float th = glm::radians(c.rampDegrees);
    glm::vec3 along(std::cos(th), std::sin(th), 0), normal(-std::sin(th), std::cos(th), 0);
    o->transform().SetPosition(glm::vec3(1, 0, 0) + along * 5.0f - normal * 0.5f);
    o->transform().SetRotation(glm::angleAxis(th, glm::vec3(0, 0, 1)));
    Box(o, {10, 1, 10});
  }
  CharacterMover* hero = Character("Hero", {-1, kSkin, 0});
  hero->Move({0, -1, 0});
  for (int i = 0; i < 40; ++i) {
    hero->Move({0.1f, -0.5f, 0});
    Step();
  }
  glm::vec3 p = hero->transform().position();
  if (c.climbs) {
    EXPECT_GT(p.x, 2.5f);
    EXPECT_GT(p.y, c.stepHeight > 0 ? c.stepHeight : 0.5f);
  } else {
    EXPECT_LT(p.x, 1.0f);
    EXPECT_LT(p.y, 0.35f);
  }
  EXPECT_TRUE(hero->isGrounded());
}

INSTANTIATE_TEST_SUITE_P(Cases, Obstacle,
                         ::testing::Values(ObstacleCase{"LowStep", 0.2f, 0, true},
                                           ObstacleCase{"HighStep", 0.6f, 0, false},
                                           ObstacleCase{"GentleRamp", 0, 25, true},
                                           ObstacleCase{"SteepRamp", 0, 65, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ContactCase {
  const char* name;
  bool dropOnto;  // the crate falls on the character, else the character walks into it
};
void PrintTo(const ContactCase& c, std::ostream* os) {
  *os << c.name;
}

class CharacterContact : public PhysicsTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(CharacterContact, BeginsOnceOnBothSidesAndShovesTheBody) {
  Floor();
  CharacterMover* hero = Character("Hero", {0, kSkin, 0});
  hero->Move({0, -1, 0});
  auto* heroRec = hero->gameObject().AddComponent<Recorder>();
  GameObject* crate =
      Object("Crate", GetParam().dropOnto ? glm::vec3(0, 3, 0) : glm::vec3(2, 0.25f, 0));
  Box(crate, {0.5f, 0.5f, 0.5f});
  Body(crate, false, 0.5f);
  auto* crateRec = crate->AddComponent<Recorder>();
  for (int i = 0; i < 60; ++i) {
    if (!GetParam().dropOnto) hero->Move({0.05f, -0.5f, 0});
    Step();
  }
  EXPECT_EQ(heroRec->log, std::vector<std::string>{"contact:Crate"});
  // The crate also touches the floor; the character once.
  EXPECT_EQ(std::count(crateRec->log.begin(), crateRec->log.end(), "contact:Hero"), 1);
  if (!GetParam().dropOnto) {
    // Dynamic bodies do not stop the character; it pushes them on.
    EXPECT_NEAR(hero->transform().position().x, 3.0f, 1e-3f);
    EXPECT_GT(crate->transform().position().x, 3.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, CharacterContact,
                         ::testing::Values(ContactCase{"WalkInto", false},
                                           ContactCase{"DropOnto", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, CharacterWalksThroughTriggersAndBothSidesHear) {
  Floor();
  GameObject* zone = Object("Zone", {2, 1, 0});
  Box(zone, {1, 2, 4}, true);
  auto* zoneRec = zone->AddComponent<Recorder>();
  CharacterMover* hero = Character("Hero", {0, kSkin, 0});
  auto* heroRec = hero->gameObject().AddComponent<Recorder>();
  for (int i = 0; i < 40; ++i) {
    hero->Move({0.1f, -0.5f, 0});
    Step();
  }
  EXPECT_GT(hero->transform().position().x, 3.9f);
  EXPECT_EQ(zoneRec->begins, 1);
  EXPECT_EQ(zoneRec->ends, 1);
  EXPECT_EQ(heroRec->begins, 1);
  EXPECT_EQ(heroRec->ends, 1);
  // Inside while |x - 2| < 1: 19 steps at 0.1 per step.
  EXPECT_EQ(zoneRec->stays, 19);
  EXPECT_EQ(heroRec->stays, 19);
}

TEST_F(PhysicsTest, DisabledCharacterPassesThroughEverythingAndFollowsItsTransform) {
  Floor();
  Wall(world());
  GameObject* zone = Object("Zone", {0, 1, 4});
  Box(zone, {4, 2, 2}, true);
  auto* zoneRec = zone->AddComponent<Recorder>();
  CharacterMover* hero = Character("Hero", {0, kSkin, 0});
  hero->SetEnabled(false);
  EXPECT_EQ(hero->Move({0, 0, 5}), engine::kCollidedNone);
  EXPECT_EQ(hero->transform().position().z, 0.0f);
  for (int i = 1; i <= 40; ++i) {
    hero->transform().SetPosition({0, kSkin, 0.1f * i});  // through the wall, into the zone
    Step();
  }
  EXPECT_EQ(zoneRec->begins, 0);
  EXPECT_TRUE(engine::Physics::OverlapSphere({0, 1, 4}, 0.1f, engine::kAllLayers).size() == 1u);

  // Switched on inside the zone, it overlaps at its new place.
  hero->SetEnabled(true);
  Step();
  EXPECT_EQ(zoneRec->begins, 1);
  hero->Move({0, -1, 0});
  EXPECT_NEAR(hero->transform().position().z, 4.0f, 1e-4f);
}

TEST_F(PhysicsTest, BodyOnACharacterFollowsItAndMovesThroughIt) {
  Floor();
  Wall(world());
  CharacterMover* hero = Character("Hero", {0, kSkin, 0});
  Rigidbody* rb = Body(&hero->gameObject(), false);
  Step(30);
  EXPECT_NEAR(hero->transform().position().y, kSkin, 1e-4f);  // no fall of its own
  hero->Move({0, -1, 0});
  for (int i = 0; i < 30; ++i) {
    rb->MovePosition(hero->transform().position() + glm::vec3(0, -0.2f, 0.1f));
    Step();
  }
  EXPECT_NEAR(hero->transform().position().z, 1.5f - 0.5f - kSkin, 0.02f);
  EXPECT_NEAR(hero->transform().position().y, kSkin, 1e-3f);
  hero->Move({0.1f, -0.1f, 0});
  EXPECT_NEAR(rb->velocity().x, 0.1f / 0.02f, 1e-2f);
}

TEST_F(PhysicsTest, CharactersBlockEachOtherUnlessTheirLayersIgnoreEachOther) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore ? "ignored" : "colliding");
    Floor();
    CharacterMover* a = Character("A", {0, kSkin, 0});
    CharacterMover* b = Character("B", {3, kSkin, 0});
    a->gameObject().layer = b->gameObject().layer = 6;
    engine::Physics::IgnoreLayerCollision(6, 6, ignore);
    for (int i = 0; i < 40; ++i) {
      a->Move({0.1f, -0.5f, 0});
      Step();
    }
    float x = a->transform().position().x;
    if (ignore) {
      EXPECT_NEAR(x, 4.0f, 1e-3f);
    } else {
      EXPECT_NEAR(x, 3.0f - 1.0f - kSkin, 0.02f);
    }
    for (GameObject* r : std::vector<GameObject*>(world().roots())) engine::Destroy(r);
    Step();
  }
}

// Characters meet as the capsules they are: stopped the skin short head-on,
// sliding round a glancing one, passing over one below them, standing on one
// under them.
TEST_F(PhysicsTest, CharactersMeetAsCapsules) {
  struct Case {
    const char* what;
    glm::vec3 a, b;  // feet
    glm::vec3 step;  // a's move each step
    glm::vec3 want;  // a's feet at the end
    float tolerance;
  };
  const Case cases[] = {
      {"head-on", {0, kSkin, 0}, {2, kSkin, 0}, {0.1f, -0.1f, 0}, {1 - kSkin, kSkin, 0}, 0.02f},
      {"below it", {0, kSkin, 0}, {2, kSkin - 2.2f, 0}, {0.1f, -0.1f, 0}, {4, kSkin, 0}, 1e-3f},
      {"onto its head", {0, 3, 0}, {0, kSkin, 0}, {0, -0.2f, 0}, {0, 2 + 2 * kSkin, 0}, 0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Floor();
    CharacterMover* a = Character("A", c.a);
    CharacterMover* b = Character("B", c.b);
    a->gameObject().layer = b->gameObject().layer = 6;
    for (int i = 0; i < 40; ++i) {
      a->Move(c.step);
      Step();
    }
    const glm::vec3 at = a->transform().position();
    EXPECT_NEAR(at.x, c.want.x, c.tolerance);
    EXPECT_NEAR(at.y, c.want.y, c.tolerance);
    EXPECT_NEAR(at.z, c.want.z, c.tolerance);
    EXPECT_EQ(b->transform().position(), c.b);
    for (GameObject* r : std::vector<GameObject*>(world().roots())) engine::Destroy(r);
    Step();
  }
}

TEST_F(PhysicsTest, ACharacterGlancingOffAnotherSlidesRoundIt) {
  Floor();
  CharacterMover* a = Character("A", {0, kSkin, 0});
  CharacterMover* b = Character("B", {2, kSkin, 0.6f});
  a->gameObject().layer = b->gameObject().layer = 6;
  float closest = 100;
  for (int i = 0; i < 40; ++i) {
    a->Move({0.1f, -0.1f, 0});
    Step();
    const glm::vec3 d = a->transform().position() - b->transform().position();
    closest = std::min(closest, std::hypot(d.x, d.z));
  }
  EXPECT_GT(a->transform().position().x, 3.0f);
  EXPECT_LT(a->transform().position().z, -0.2f);
  EXPECT_GT(closest, 1.0f);
  EXPECT_LT(closest, 1.0f + 2 * kSkin);
}

}  // namespace
}  // namespace physics_test
