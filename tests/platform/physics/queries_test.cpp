// Ray casts and sphere overlaps: layer masks, distances, triggers, what a hit
// reports, and transforms moved during the frame.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using engine::kAllLayers;
using engine::RaycastHit;
using engine::TriggerQuery;

// Unit boxes on the +z axis: a trigger at z = 1, a solid at z = 3 (layer 0),
// one at z = 2 on the ignore-ray layer, and a body at z = 6 on layer 5.
class RayScene : public PhysicsTest {
 protected:
  // Each box is one unit deep, so its near face lies 0.5 before its centre: 0.5, 1.5, 2.5 and 5.5
  // in z. From a ray start at z = -2 that gives the distances 2.5, 3.5, 4.5 and 7.5 which the
  // cases below expect.
  void SetUp() override {
    auto place = [&](const char* name, float z, int layer, bool trigger) {
      GameObject* o = Object(name, {0, 0, z});
      o->layer = layer;
      Box(o, {1, 1, 1}, trigger);
      return o;
    };
    place("Gate", 1, 0, true);
    place("Hidden", 2, engine::kIgnoreRaycastLayer, false);
    place("Near", 3, 0, false);
    far_ = place("Far", 6, 5, false);
    // Kinematic, so gravity does not pull the box off the axis when a test steps the world.
    farBody_ = Body(far_, true);
  }
  GameObject* far_ = nullptr;
  Rigidbody* farBody_ = nullptr;
};

struct RayCase {
  const char* name;
  float maxDistance;
  uint32_t mask;
  TriggerQuery triggers;
  // With nullptr the test returns before it reads the distance field.
  const char* expected;  // nullptr: no hit
  float distance;
};
// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const RayCase& c, std::ostream* os) {
  *os << c.name;
}

class Ray : public RayScene, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Ray, RespectsMaskDistanceAndTriggers) {
  const RayCase& c = GetParam();
  RaycastHit hit;
  // The direction has length 3 on purpose. Distances must still come out in world units: the Gate
  // is expected at 2.5, not at 2.5 / 3.
  bool got =
      engine::Physics::Raycast({0, 0, -2}, {0, 0, 3}, c.maxDistance, c.mask, &hit, c.triggers);
  if (!c.expected) {
    EXPECT_FALSE(got);
    return;
  }
  // A fatal check, because the lines below dereference pointers that only a hit fills in.
  ASSERT_TRUE(got);
  EXPECT_EQ(hit.gameObject->name, c.expected);
  EXPECT_EQ(&hit.collider->gameObject(), hit.gameObject);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  EXPECT_NEAR(hit.point.z, -2 + c.distance, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
}

// Bit n selects layer n. Gate and Near share layer 0, so only the trigger setting tells them
// apart.
constexpr uint32_t kLayer0 = 1u << 0;
constexpr uint32_t kLayer5 = 1u << 5;

INSTANTIATE_TEST_SUITE_P(
    Cases, Ray,
    ::testing::Values(
        RayCase{"DefaultsHitTheTriggerFirst", engine::kInfiniteDistance,
                engine::kDefaultRaycastLayers, TriggerQuery::Collide, "Gate", 2.5f},
        RayCase{"TriggersIgnored", engine::kInfiniteDistance, engine::kDefaultRaycastLayers,
                TriggerQuery::Ignore, "Near", 4.5f},
        RayCase{"AllLayersIncludeTheIgnoreRayLayer", 100, kAllLayers, TriggerQuery::Ignore,
                "Hidden", 3.5f},
        RayCase{"MaskPicksTheFarLayer", 100, kLayer5, TriggerQuery::Collide, "Far", 7.5f},
        RayCase{"TooShortForTheFarOne", 7.4f, kLayer5, TriggerQuery::Collide, nullptr, 0},
        RayCase{"JustLongEnough", 4.6f, kLayer0, TriggerQuery::Ignore, "Near", 4.5f},
        RayCase{"JustTooShort", 4.4f, kLayer0, TriggerQuery::Ignore, nullptr, 0},
        RayCase{"EmptyMask", 100, 0u, TriggerQuery::Collide, nullptr, 0},
        RayCase{"ZeroDistance", 0, kAllLayers, TriggerQuery::Collide, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RayScene, HitReportsTheBodyAndRaysAlongOtherDirectionsMiss) {
  RaycastHit hit;
  // Coming from z = 10 the ray meets Far first, on its face at z = 6.5, so the normal points to
  // +z.
  ASSERT_TRUE(engine::Physics::Raycast({0, 0, 10}, {0, 0, -1}, &hit));
  EXPECT_EQ(hit.gameObject, far_);
  EXPECT_EQ(hit.rigidbody, farBody_);
  EXPECT_NEAR(hit.normal.z, 1.0f, 1e-4f);
  EXPECT_FALSE(engine::Physics::Raycast({0, 0, -2}, {0, 1, 0}, 100, kAllLayers, &hit));
  // A zero vector gives no direction to cast along, and the query must report no hit.
  EXPECT_FALSE(engine::Physics::Raycast({0, 0, -2}, {0, 0, 0}, 100, kAllLayers, &hit));
}

TEST_F(RayScene, RaycastAllListsHitsNearestFirst) {
  auto hits = engine::Physics::RaycastAll({0, 0, -2}, {0, 0, 1}, 100, kAllLayers);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Gate", "Hidden", "Near", "Far"}));
  // The ray ends at z = 3, past Near's face at 2.5. Gate is on the same layer but is a trigger,
  // which leaves one hit.
  EXPECT_EQ(
      engine::Physics::RaycastAll({0, 0, -2}, {0, 0, 1}, 5, kLayer0, TriggerQuery::Ignore).size(),
      1u);
}

TEST_F(RayScene, OverlapSphereRespectsMaskAndTriggers) {
  auto names = [](const std::vector<Collider*>& v) {
    std::vector<std::string> out;
    for (Collider* c : v) out.push_back(c->gameObject().name);
    return out;
  };
  // The sphere spans z from 0.9 to 2.1 and so reaches both boxes. Unlike the default ray mask, the
  // default here includes the ignore-ray layer. The comparison also fixes the order of the
  // results.
  EXPECT_EQ(names(engine::Physics::OverlapSphere({0, 0, 1.5f}, 0.6f)),
            (std::vector<std::string>{"Gate", "Hidden"}));
  EXPECT_EQ(names(engine::Physics::OverlapSphere({0, 0, 1.5f}, 0.6f, kLayer0)),
            std::vector<std::string>{"Gate"});
  EXPECT_TRUE(
      engine::Physics::OverlapSphere({0, 0, 1.5f}, 0.6f, kLayer0, TriggerQuery::Ignore).empty());
  // Spans 4.1 to 4.9, inside the gap between Near, ending at 3.5, and Far, starting at 5.5.
  EXPECT_TRUE(engine::Physics::OverlapSphere({0, 0, 4.5f}, 0.4f).empty());
}

TEST_F(RayScene, CompoundChildIsHitWithItsOwnLayer) {
  GameObject* cart = Object("Cart", {5, 0, 0});
  Rigidbody* rb = Body(cart, true);
  GameObject* front = Object("Front", {5, 0, 1}, cart);
  front->layer = 5;
  Box(front, {1, 1, 1});
  GameObject* back = Object("Back", {5, 0, -1}, cart);
  Box(back, {1, 1, 1});
  RaycastHit hit;
  // Front is nearer but on layer 5, so the ray passes through it to Back's face at z = -0.5, a
  // distance of 5.5. The hit still names the parent's body.
  ASSERT_TRUE(engine::Physics::Raycast({5, 0, 5}, {0, 0, -1}, 100, kLayer0, &hit));
  EXPECT_EQ(hit.gameObject, back);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  ASSERT_TRUE(engine::Physics::Raycast({5, 0, 5}, {0, 0, -1}, 100, kLayer5, &hit));
  EXPECT_EQ(hit.gameObject, front);
}

TEST_F(RayScene, QueriesSeeTransformsMovedDuringTheFrame) {
  RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({0, 0, -2}, {0, 0, 1}, 100, kLayer5, &hit));
  EXPECT_EQ(hit.gameObject, far_);
  // Starts a new frame, so that the next ray cast is its first query.
  Step();
  // The first query of a frame picks up moves made before it.
  far_->transform().SetPosition({0, 10, 6});
  EXPECT_FALSE(engine::Physics::Raycast({0, 0, -2}, {0, 0, 1}, 100, kLayer5, &hit));
  // Later moves in the same frame need an explicit sync.
  far_->transform().SetPosition({0, 0, 8});
  // Without this the ray could still find the box at y = 10 and miss. Once synced, the near face
  // is at z = 7.5, which is 9.5 from the start.
  engine::Physics::SyncTransforms();
  ASSERT_TRUE(engine::Physics::Raycast({0, 0, -2}, {0, 0, 1}, 100, kLayer5, &hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
