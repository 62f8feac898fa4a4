// Rigid bodies: forces and impulses, gravity, the kinematic switch, moves,
// transforms and bodies in step, prefab data, templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "physics_fixture.h"
#include "platform/json/json.h"
#include "platform/resources/resources.h"

namespace physics_test {
namespace {

using engine::ForceMode;

// One push and the velocity it must give; for an impulse the expected value is push divided by
// mass, so (0, 4, 0) on mass 2 gives (0, 2, 0).
struct PushCase {
  const char* name;
  float mass;
  ForceMode mode;
  glm::vec3 push;
  glm::vec3 velocity;  // right after the call
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PushCase; failures then print the case's name instead of raw bytes.
void PrintTo(const PushCase& c, std::ostream* os) {
  *os << c.name;
}

class Push : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(Push, ChangesVelocityAtOnceByMode) {
  const PushCase& c = GetParam();
  GameObject* item = Object("Item", {0, 5, 0});
  Sphere(item, 0.2f);
  Rigidbody* rb = Body(item, false, c.mass);
  rb->AddForce(c.push, c.mode);
  // Read before any step, so an impulse or velocity change that was only queued for the next step
  // would fail here.
  glm::vec3 v = rb->velocity();
  EXPECT_NEAR(v.x, c.velocity.x, 1e-5f);
  EXPECT_NEAR(v.y, c.velocity.y, 1e-5f);
  EXPECT_NEAR(v.z, c.velocity.z, 1e-5f);
  // Then gravity takes over for one step.
  Step();
  // One step of 0.02 s takes off 9.81 x 0.02 = 0.196, so the mass-two impulse goes from 2 to about
  // 1.804. Mass plays no part in this loss.
  EXPECT_NEAR(rb->velocity().y, c.velocity.y - 9.81f * 0.02f, 1e-3f);
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, Push,
    ::testing::Values(
        PushCase{"ImpulseOnMassOne", 1, ForceMode::Impulse, {0, 4, 0}, {0, 4, 0}},
        PushCase{"ImpulseOnMassTwo", 2, ForceMode::Impulse, {0, 4, 0}, {0, 2, 0}},
        PushCase{"VelocityChangeIgnoresMass", 2, ForceMode::VelocityChange, {1, 4, 0}, {1, 4, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ForceActsOverOneStep) {
  GameObject* item = Object("Item", {0, 5, 0});
  Sphere(item, 0.2f);
  Rigidbody* rb = Body(item, false, 2.0f);
  rb->useGravity = false;
  // With no mode given the push acts as a continuous force: 10 / 2 x 0.02 = 0.1 after one step.
  // Had it persisted, the second step would bring the velocity to 0.2.
  rb->AddForce({10, 0, 0});
  Step();
  EXPECT_NEAR(rb->velocity().x, 10.0f / 2.0f * 0.02f, 1e-5f);
  Step();  // forces do not carry over
  EXPECT_NEAR(rb->velocity().x, 0.1f, 1e-5f);
}

TEST_F(PhysicsTest, ImpulseTorqueSpinsTheBody) {
  GameObject* item = Object("Item", {0, 5, 0});
  Sphere(item, 0.5f);
  Rigidbody* rb = Body(item, false, 1.0f);
  rb->useGravity = false;
  // The spin changes by torque impulse over inertia, 1 / 0.1 = 10 radians a second, and is read
  // before any step.
  rb->AddTorque({0, 1, 0}, ForceMode::Impulse);
  // A solid ball of mass 1 and radius 0.5 has inertia 0.1 about any axis.
  EXPECT_NEAR(rb->angularVelocity().y, 10.0f, 1e-3f);
  glm::quat before = item->transform().rotation();
  Step(5);
  // Five steps at 10 rad/s turn the ball by about 1 radian. The dot product of two unit
  // quaternions is the cosine of half the angle between them, here cos 0.5 = 0.878. The absolute
  // value is needed because q and -q are the same rotation.
  EXPECT_LT(std::abs(glm::dot(before, item->transform().rotation())), 0.9f);
}

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityAndForcesUntilSwitchedOff) {
  GameObject* item = Object("Item", {0, 5, 0});
  Sphere(item, 0.2f);
  Rigidbody* rb = Body(item, true);
  rb->AddForce({0, 4, 0}, ForceMode::Impulse);
  Step(50);
  // Fifty steps are one second, in which a free body would have dropped almost 5 units.
  EXPECT_FLOAT_EQ(item->transform().position().y, 5.0f);
  EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));

  rb->isKinematic = false;  // a field write counts before the next call
  rb->AddForce({0, 4, 0}, ForceMode::Impulse);
  // Exactly 4 also shows that the impulse given while the body was kinematic was discarded and not
  // saved up for the switch.
  EXPECT_NEAR(rb->velocity().y, 4.0f, 1e-5f);
  Step(25);
  // Half a second of flight: 4 t - g t^2 / 2 with the step's integration.
  EXPECT_NEAR(item->transform().position().y, 5.0f + 2.0f - 0.5f * 9.81f * 0.25f, 0.06f);

  rb->SetKinematic(true);
  glm::vec3 p = item->transform().position();
  Step(10);
  // The body was still moving when it was switched, so exact equality proves that no leftover
  // velocity carries it on.
  EXPECT_EQ(item->transform().position(), p);
}

TEST_F(PhysicsTest, GravitySettingAndPerBodySwitch) {
  EXPECT_EQ(engine::Physics::gravity(), glm::vec3(0, -9.81f, 0));
  GameObject* a = Object("A", {0, 5, 0});
  Sphere(a, 0.2f);
  Rigidbody* ra = Body(a, false);
  GameObject* b = Object("B", {3, 5, 0});
  Sphere(b, 0.2f);
  Rigidbody* rbB = Body(b, false);
  rbB->SetUseGravity(false);
  engine::Physics::SetGravity({0, -2, 0});
  Step(10);
  // Ten steps last 0.2 s, so the new gravity of -2 gives -0.4. The second sphere stands 3 units
  // away so that the two cannot touch and disturb each other.
  EXPECT_NEAR(ra->velocity().y, -2.0f * 0.2f, 1e-4f);
  EXPECT_FLOAT_EQ(b->transform().position().y, 5.0f);
}

TEST_F(PhysicsTest, DynamicBodyFallsAndRestsOnTheFloorMovingItsTransform) {
  Floor();
  GameObject* crate = Object("Crate", {0, 3, 0});
  Box(crate, {1, 1, 1});
  Rigidbody* rb = Body(crate, false);
  // The crate's bottom starts 2.5 above the floor and lands after about 0.7 s; three seconds leave
  // time to settle with its centre half a unit above the floor's top at y = 0.
  Step(150);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(rb->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 0.05f);
}

TEST_F(PhysicsTest, MovingATransformTeleportsItsBodyAndCollider) {
  GameObject* item = Object("Item", {0, 10, 0});
  Sphere(item, 0.2f);
  Rigidbody* rb = Body(item, false);
  rb->useGravity = false;
  rb->SetVelocity({1, 0, 0});
  Step();
  // This overrides the position the first step produced. The next step starts from x = 5 and adds
  // 1 x 0.02, which gives 5.02.
  item->transform().SetPosition({5, 10, 5});
  Step();
  EXPECT_NEAR(item->transform().position().x, 5.02f, 1e-4f);  // velocity kept
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);

  // A static collider moved by its transform is found at its new place.
  GameObject* wall = Object("Wall", {0, 0, 0});
  Box(wall, {1, 1, 1});
  wall->transform().SetPosition({0, 0, 20});
  engine::RaycastHit hit;
  // No step runs between the move and the ray, so the query itself has to take in the new
  // transform. The near face is at 20 - 0.5 = 19.5.
  ASSERT_TRUE(engine::Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, engine::kAllLayers, &hit));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
}

TEST_F(PhysicsTest, MovePositionOfKinematicBodyPushesDynamicOnes) {
  Floor();
  GameObject* pusher = Object("Pusher", {-2, 0.5f, 0});
  Box(pusher, {1, 1, 1});
  Rigidbody* kin = Body(pusher, true);
  GameObject* crate = Object("Crate", {0, 0.5f, 0});
  Box(crate, {1, 1, 1});
  Body(crate, false);
  Step(20);
  for (int i = 1; i <= 50; ++i) {
    // Each target is computed from the start, so rounding does not build up; the fiftieth is -2 +
    // 2.5 = 0.5.
    kin->MovePosition({-2.0f + 0.05f * i, 0.5f, 0});
    Step();
  }
  EXPECT_NEAR(pusher->transform().position().x, 0.5f, 1e-4f);
  // The pusher's front face ends at x = 1, which puts a crate just touching it at 1.5. The limit
  // of 1.3 leaves room for some overlap between the boxes.
  EXPECT_GT(crate->transform().position().x, 1.3f);
}

TEST_F(PhysicsTest, PrefabDataSetsFieldsAndTemplatesGetNoPhysics) {
  engine::Json data = engine::Json::parse(R"({
    "name": "Crate", "position": [0, 4, 0],
    "components": [
      {"type": "Rigidbody", "mass": 3, "isKinematic": true},
      {"type": "BoxCollider", "size": [2, 1, 1], "center": [0, 0.5, 0], "isTrigger": true}],
    "children": [{"name": "Ball", "components": [{"type": "SphereCollider", "radius": 0.25}]},
                 {"name": "Pill", "components": [
                   {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "direction": 2}]},
                 {"name": "Walker", "components": [
                   {"type": "CharacterMover", "radius": 0.4, "height": 1.8, "stepOffset": 0.2}]}]
  })");
  GameObject* crate = world().SpawnFromJson(data);
  ASSERT_NE(crate, nullptr);
  auto* rb = crate->GetComponent<Rigidbody>();
  auto* box = crate->GetComponent<BoxCollider>();
  ASSERT_TRUE(rb && box);
  EXPECT_FLOAT_EQ(rb->mass, 3.0f);
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_EQ(box->size, glm::vec3(2, 1, 1));
  engine::Bounds b = box->bounds();
  // The collider's centre is local to the object, so the bounds sit at 4 + 0.5 = 4.5. The extents
  // are half sizes: a width of 2 gives 1.
  EXPECT_NEAR(b.center.y, 4.5f, 1e-5f);
  EXPECT_NEAR(b.extents.x, 1.0f, 1e-4f);
  auto* pill =
      crate->transform().Find("Pill")->gameObject().GetComponent<engine::CapsuleCollider>();
  ASSERT_TRUE(pill);
  EXPECT_EQ(pill->direction, 2);
  // Direction 2 lays the capsule along z, and its height includes the round ends: 1.5 / 2 = 0.75.
  EXPECT_NEAR(pill->bounds().extents.z, 0.75f, 1e-4f);
  auto* walker = crate->transform().Find("Walker")->gameObject().GetComponent<CharacterMover>();
  ASSERT_TRUE(walker);
  EXPECT_FLOAT_EQ(walker->stepOffset, 0.2f);
  // Box, sphere, capsule and character mover each count as one collider, while only the Rigidbody
  // counts as a body. Cloning the whole tree doubles both numbers.
  EXPECT_EQ(physics().colliderCount(), 4u);
  EXPECT_EQ(physics().bodyCount(), 1u);

  GameObject* clone = world().Instantiate(crate);
  EXPECT_FLOAT_EQ(clone->GetComponent<Rigidbody>()->mass, 3.0f);
  EXPECT_EQ(physics().colliderCount(), 8u);
  EXPECT_EQ(physics().bodyCount(), 2u);
}

TEST_F(PhysicsTest, TemplatesGetNoPhysicsButTheirClonesDo) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / "physics_templates";
  fs::create_directories(dir / "Prefabs");
  // The stream is a temporary that closes at the end of this statement, so the file is complete on
  // disk before LoadTemplate reads it.
  std::ofstream(dir / "Prefabs" / "Ball.json") << R"({"name": "Ball", "components": [
      {"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5, "isTrigger": true}]})";
  std::string previous = engine::Resources::root();
  engine::Resources::SetRoot(dir.string());
  GameObject* tmpl = engine::Resources::LoadTemplate("Prefabs/Ball");
  // The root is shared by the whole process, so it is put back before the first ASSERT, which
  // could otherwise leave the test with the temporary folder still set.
  engine::Resources::SetRoot(previous);
  ASSERT_NE(tmpl, nullptr);
  ASSERT_TRUE(tmpl->isTemplate());
  EXPECT_EQ(physics().colliderCount(), 0u);
  EXPECT_EQ(physics().bodyCount(), 0u);
  EXPECT_EQ(engine::Physics::OverlapSphere({0, 0, 0}, 2.0f).size(), 0u);

  GameObject* ball = world().Instantiate(tmpl);
  EXPECT_EQ(physics().colliderCount(), 1u);
  EXPECT_EQ(physics().bodyCount(), 1u);
  // The clone is found without a step having run, and although its collider is a trigger.
  EXPECT_EQ(engine::Physics::OverlapSphere({0, 0, 0}, 2.0f),
            std::vector<Collider*>{ball->GetComponent<SphereCollider>()});
  engine::Resources::ClearCache();
}

TEST_F(PhysicsTest, InactiveObjectsLeaveTheSimulation) {
  GameObject* item = Object("Item", {0, 5, 0});
  Sphere(item, 0.2f);
  Body(item, false);
  EXPECT_EQ(physics().bodyCount(), 1u);
  item->SetActive(false);
  // Deactivation takes effect at once, with no step in between; the destruction further down is
  // checked only after one.
  EXPECT_EQ(physics().bodyCount(), 0u);
  EXPECT_EQ(physics().colliderCount(), 0u);
  Step(10);
  EXPECT_FLOAT_EQ(item->transform().position().y, 5.0f);
  item->SetActive(true);
  Step(10);
  EXPECT_LT(item->transform().position().y, 5.0f);
  engine::Destroy(item);
  Step();
  EXPECT_EQ(physics().bodyCount(), 0u);
}

// A body asleep on a support must wake and fall however the support goes,
// among other resting bodies and static blocks that keep their own pairs.
struct SupportCase {
  const char* name;
  // A plain function pointer, so the lambdas in the case list can be used only as long as they
  // capture nothing.
  void (*remove)(GameObject* support);
};
void PrintTo(const SupportCase& c, std::ostream* os) {
  *os << c.name;
}

class SupportGoes : public PhysicsTest, public ::testing::WithParamInterface<SupportCase> {};

TEST_P(SupportGoes, SleepingBodyOnItFalls) {
  // Static blocks from x = -10 to 9, spaced 0.1 apart. They lie at z = 4, out of the path of the
  // falling crate.
  for (int i = 0; i < 20; ++i) Box(Object("Block", {-10.0f + i, -3, 4}), {0.9f, 0.9f, 0.9f});
  // The control pair: a second body asleep on a support that stays, which must not be disturbed by
  // the removal of the other.
  GameObject* keep = Object("Keep", {4, 0, 0});
  Box(keep, {2, 1, 2});
  GameObject* other = Object("Other", {4, 1.0f, 0});
  Box(other, {1, 1, 1});
  Rigidbody* otherRb = Body(other, false);
  GameObject* support = Object("Support", {0, 0, 0});
  Box(support, {2, 1, 2});
  GameObject* crate = Object("Crate", {0, 1.0f, 0});
  Box(crate, {1, 1, 1});
  Rigidbody* rb = Body(crate, false);
  Step(300);
  // Both bodies must really be asleep, or the fall would prove nothing about waking.
  ASSERT_TRUE(rb->IsSleeping());
  ASSERT_TRUE(otherRb->IsSleeping());
  const float rest = crate->transform().position().y;

  GetParam().remove(support);
  Step(30);
  // Thirty steps are 0.6 s, enough for a free fall of about 1.8, so the limit of 0.5 leaves room
  // for a late start.
  EXPECT_LT(crate->transform().position().y, rest - 0.5f);
  EXPECT_NEAR(other->transform().position().y, rest, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SupportGoes,
    ::testing::Values(
        SupportCase{"Destroyed", [](GameObject* s) { engine::Destroy(s); }},
        SupportCase{"Disabled",
                    [](GameObject* s) { s->GetComponent<BoxCollider>()->SetEnabled(false); }},
        SupportCase{"SwitchedToTrigger",
                    [](GameObject* s) { s->GetComponent<BoxCollider>()->SetTrigger(true); }},
        SupportCase{"MovedAway",
                    [](GameObject* s) {
                      s->transform().SetPosition({0, 0, 30});
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A kinematic body without colliders (an item carried in a backpack) is kept
// out of the simulation, yet behaves as one inside it: it takes the velocity of
// its MovePosition moves, keeps it when switched back to dynamic, and forces
// applied before a switch to kinematic do not wait for the switch back.
TEST_F(PhysicsTest, KinematicBodyWithoutCollidersBehavesAsOneInTheSimulation) {
  GameObject* item = Object("Item", {0, 2, 0});
  Rigidbody* rb = Body(item, false);
  rb->SetUseGravity(false);
  // Queued but never stepped as a dynamic body. If it survived the kinematic stretch, the step
  // after the switch back would add speed along x.
  rb->AddForce({500, 0, 0}, ForceMode::Force);
  rb->SetKinematic(true);
  for (int i = 1; i <= 5; ++i) {
    rb->MovePosition({0, 2, 0.1f * float(i)});
    Step();
  }
  // Each move covers 0.1 in a step of 0.02 s, hence a velocity of 5 along z.
  EXPECT_NEAR(rb->velocity().z, 0.1f / 0.02f, 1e-3f);
  EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-6f);

  rb->SetKinematic(false);
  const glm::vec3 v = rb->velocity();
  EXPECT_NEAR(v.z, 5.0f, 1e-3f);
  Step();
  // No force left over from before the kinematic stretch.
  EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-6f);
  // The five moves end at z = 0.5, and one dynamic step at the kept speed of 5 adds 0.1.
  EXPECT_NEAR(item->transform().position().z, 0.5f + 5.0f * 0.02f, 1e-3f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Scales the sideways velocity every frame, as game code does to loose items
// (by a half).
class Damper : public engine::Component {
 public:
  float factor = 0.5f;
  void OnUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    const glm::vec3 v = rb->velocity();
    rb->SetVelocity({factor * v.x, v.y, factor * v.z});
  }
};

// Items of each kind of the game's, as it is shaped, damped as the game
// damps them, come to rest on blocks and fall asleep.
TEST_F(PhysicsTest, DampedItemsComeToRestOnBlocksAndSleep) {
  for (int x = -3; x <= 3; ++x)
    for (int z = -3; z <= 3; ++z) Box(Object("Block", {float(x), -0.5f, float(z)}), {1, 1, 1});
  struct Kind {
    const char* name;
    glm::vec3 scale;
    glm::vec3 turn;  // degrees
    int shape;       // 0 box, 1 sphere, 2 capsule
  };
  const Kind kinds[] = {{"Coin", {0.32f, 0.04f, 0.32f}, {0, 0, 0}, 0},
                        {"Diamonds", {0.2f, 0.2f, 0.2f}, {45, 0, 45}, 0},
                        {"Soil", {0.26f, 0.22f, 0.26f}, {0, 0, 0}, 1},
                        {"Wood", {0.14f, 0.16f, 0.14f}, {0, 0, 90}, 2},
                        {"Stone", {0.24f, 0.2f, 0.24f}, {0, 0, 0}, 0}};
  std::vector<Rigidbody*> items;
  float x = -2.3f;
  for (const Kind& k : kinds) {
    GameObject* item = Object(k.name, {x, 1.0f, 0.3f * x});
    x += 1.1f;
    item->transform().SetLocalScale(k.scale);
    item->transform().SetRotation(glm::quat(glm::radians(k.turn)));
    if (k.shape == 0) Box(item, {1, k.name[0] == 'C' ? 2.0f : 1.0f, 1});
    if (k.shape == 1) Sphere(item, 0.5f);
    if (k.shape == 2) {
      auto* c = item->AddComponent<engine::CapsuleCollider>();
      c->radius = 0.5f;
      c->height = 2.0f;
    }
    Rigidbody* rb = Body(item, false);
    rb->angularDrag = 0.5f;
    item->AddComponent<Damper>();
    rb->SetVelocity({1.5f, 2.0f, -0.8f});
    items.push_back(rb);
  }
  Step(400);
  for (Rigidbody* rb : items) {
    EXPECT_TRUE(rb->IsSleeping()) << rb->gameObject().name;
    EXPECT_LT(rb->transform().position().y, 0.2f) << rb->gameObject().name;
    EXPECT_GT(rb->transform().position().y, 0.0f) << rb->gameObject().name;
  }
}

// A velocity write that does not speed a body up (damping, or the same
// velocity again) does not keep it awake; a faster one wakes it at once.
TEST_F(PhysicsTest, OnlyAFasterVelocityWriteKeepsABodyAwake) {
  GameObject* item = Object("Item", {0, 5, 0});
  Sphere(item, 0.2f);
  Rigidbody* rb = Body(item, false);
  rb->SetUseGravity(false);
  rb->SetVelocity({0.05f, 0, 0});
  item->AddComponent<Damper>()->factor = 1.0f;
  Step(200);
  ASSERT_TRUE(rb->IsSleeping());

  rb->SetVelocity({0, 0.5f, 0});
  EXPECT_FALSE(rb->IsSleeping());
  Step(5);
  EXPECT_GT(item->transform().position().y, 5.01f);
}

// Places its object where it already stands every step, as game code does
// with some walls.
class Replacer : public engine::Component {
 public:
  glm::vec3 at{0.0f};
  void OnFixedUpdate() override { transform().SetPosition(at); }
};

// A static collider set to the pose it already has moves nothing: the body
// resting on it falls asleep. Moved for real, it wakes that body.
TEST_F(PhysicsTest, StaticColliderPlacedWhereItStandsLetsWhatRestsOnItSleep) {
  GameObject* floor = Floor(3.0f);
  floor->AddComponent<Replacer>()->at = floor->transform().position();
  GameObject* crate = Object("Crate", {0, 0.6f, 0});
  Box(crate, {0.5f, 0.5f, 0.5f});
  Rigidbody* rb = Body(crate, false);
  Step(300);
  ASSERT_TRUE(rb->IsSleeping());

  floor->GetComponent<Replacer>()->at += glm::vec3(0, -0.5f, 0);
  Step(30);
  EXPECT_LT(crate->transform().position().y, 0.0f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

using engine::CapsuleCollider;

// Shape fields written directly reach the simulation at the next step,
// whatever the kind of collider, alone or on a body.
TEST_F(PhysicsTest, ShapeFieldsWrittenDirectlyReshapeAtTheNextStep) {
  struct Case {
    const char* name;
    bool onBody;
    std::function<Collider*(GameObject*)> make;
    std::function<void(Collider*)> write;
    glm::vec3 extents;  // of the bounds after the step
    glm::vec3 center;
  };
  auto box = [](GameObject* o) -> Collider* { return o->AddComponent<BoxCollider>(); };
  auto sphere = [](GameObject* o) -> Collider* { return o->AddComponent<SphereCollider>(); };
  auto capsule = [](GameObject* o) -> Collider* { return o->AddComponent<CapsuleCollider>(); };
  auto mover = [](GameObject* o) -> Collider* { return o->AddComponent<CharacterMover>(); };
  const std::vector<Case> cases = {
      {"box size",
       false,
       box,
       [](Collider* c) {
         static_cast<BoxCollider*>(c)->size = {2, 4, 6};
       },
       {1, 2, 3},
       {0, 10, 0}},
      {"box centre",
       false,
       box,
       [](Collider* c) {
         c->center = {0, 1, 0};
       },
       {0.5f, 0.5f, 0.5f},
       {0, 11, 0}},
      {"box size on a body",
       true,
       box,
       [](Collider* c) {
         static_cast<BoxCollider*>(c)->size = {2, 4, 6};
       },
       {1, 2, 3},
       {0, 10, 0}},
      {"sphere radius",
       false,
       sphere,
       [](Collider* c) { static_cast<SphereCollider*>(c)->radius = 1.5f; },
       {1.5f, 1.5f, 1.5f},
       {0, 10, 0}},
      {"capsule height",
       false,
       capsule,
       [](Collider* c) { static_cast<CapsuleCollider*>(c)->height = 4.0f; },
       {0.5f, 2, 0.5f},
       {0, 10, 0}},
      {"capsule direction",
       false,
       capsule,
       [](Collider* c) { static_cast<CapsuleCollider*>(c)->direction = 0; },
       {1, 0.5f, 0.5f},
       {0, 10, 0}},
      {"mover radius",
       false,
       mover,
       [](Collider* c) { static_cast<CharacterMover*>(c)->radius = 1.0f; },
       {1, 1, 1},
       {0, 10, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameObject* o = Object(k.name, {0, 10, 0});
    if (k.onBody) Body(o, true);
    Collider* c = k.make(o);
    Step();
    k.write(c);
    Step();
    const engine::Bounds after = c->bounds();
    for (int i = 0; i < 3; ++i) {
      // Shapes keep a margin of a few centimetres around their core.
      EXPECT_NEAR(after.extents[i], k.extents[i], 0.05f) << i;
      EXPECT_NEAR(after.center[i], k.center[i], 1e-4f) << i;
    }
    engine::Destroy(o);
    Step();
  }
}

// A body's settings written directly apply at the next step.
TEST_F(PhysicsTest, BodySettingsWrittenDirectlyApplyAtTheNextStep) {
  GameObject* o = Object("ball", {0, 10, 0});
  Sphere(o, 0.5f);
  Rigidbody* rb = Body(o, false);
  rb->useGravity = false;
  Step(10);
  EXPECT_NEAR(o->transform().position().y, 10.0f, 1e-4f);
  rb->useGravity = true;
  Step(10);
  EXPECT_LT(o->transform().position().y, 9.9f);
}

}  // namespace
}  // namespace physics_test
