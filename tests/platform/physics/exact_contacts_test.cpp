// Spheres and capsules against boxes take exact tests (Bullet's sphere-box
// test, our capsule-box one), in both orders, and their contacts are those of
// the general convex path (GJK and EPA) that they stand in for: the same
// deepest normal, depth and point, wherever the item meets the box (a face,
// an edge, a corner, near but apart, its core inside).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "physics_fixture.h"
#include "platform/physics/physics_internal.h"

namespace physics_test {
namespace {

struct Contact {
  btVector3 normal;  // on the box, towards the sphere
  btVector3 point;   // on the box
  float distance;    // negative when the shapes overlap
};

// The deepest contact `dispatcher` finds between two objects, asked in the
// given order, as the simulation step asks it.
std::optional<Contact> Collide(btCollisionDispatcher& dispatcher, btCollisionObject& first,
                               btCollisionObject& second, const btCollisionObject& box,
                               bool* exact = nullptr, int* points = nullptr) {
  btCollisionObjectWrapper w0(nullptr, first.getCollisionShape(), &first, first.getWorldTransform(),
                              -1, -1);
  btCollisionObjectWrapper w1(nullptr, second.getCollisionShape(), &second,
                              second.getWorldTransform(), -1, -1);
  btCollisionAlgorithm* algo =
      dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  if (!algo) return std::nullopt;
  if (exact)
    *exact = dynamic_cast<btSphereBoxCollisionAlgorithm*>(algo) != nullptr ||
             dynamic_cast<engine::CapsuleBoxAlgorithm*>(algo) != nullptr;
  btManifoldResult result(&w0, &w1);
  btDispatcherInfo info;
  algo->processCollision(&w0, &w1, info, &result);
  btManifoldArray manifolds;
  algo->getAllContactManifolds(manifolds);
  std::optional<Contact> deepest;
  if (points) *points = 0;
  for (int m = 0; m < manifolds.size(); ++m) {
    btPersistentManifold* pm = manifolds[m];
    if (points) *points += pm->getNumContacts();
    for (int i = 0; i < pm->getNumContacts(); ++i) {
      const btManifoldPoint& p = pm->getContactPoint(i);
      // Bullet's normal is on body 1, pointing towards body 0.
      const bool boxIsB = pm->getBody1() == &box;
      Contact c{boxIsB ? p.m_normalWorldOnB : -p.m_normalWorldOnB,
                boxIsB ? p.getPositionWorldOnB() : p.getPositionWorldOnA(), p.getDistance()};
      if (!deepest || c.distance < deepest->distance) deepest = c;
    }
  }
  algo->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(algo);
  return deepest;
}

struct PlacementCase {
  const char* name;
  glm::vec3 offset;  // the item's centre from the box centre, in the box's axes
  float radius;
  float height = 0.0f;   // a capsule's, end to end; 0 for a sphere
  glm::vec3 turn{0.0f};  // the item's rotation, degrees about x, y, z
  bool tie = false;      // many points are nearest: the point may differ
  int leastPoints = 1;   // contact points of the exact test
};
void PrintTo(const PlacementCase& c, std::ostream* os) {
  *os << c.name;
}

class ItemOnBox : public PhysicsTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ItemOnBox, ExactTestMatchesTheGeneralPath) {
  const PlacementCase& c = GetParam();
  // A unit block turned a little, with the margin the world gives it.
  GameObject* block = Object("Block", {0.5f, -0.5f, 2.0f});
  block->transform().SetRotation(glm::angleAxis(0.3f, glm::normalize(glm::vec3(0.2f, 1, 0.1f))));
  Box(block, {1, 1, 1});
  GameObject* item = Object("Item", {0, 0, 0});
  item->transform().SetPosition(block->transform().TransformPoint(c.offset));
  item->transform().SetRotation(block->transform().rotation() * glm::quat(glm::radians(c.turn)));
  const bool capsule = c.height > 0.0f;
  if (capsule) {
    auto* k = item->AddComponent<engine::CapsuleCollider>();
    k->radius = c.radius;
    k->height = c.height;
  } else {
    Sphere(item, c.radius);
  }
  Body(item, false);
  Step();

  engine::PhysicsWorld::Impl& impl = engine::PhysicsAccess::Of(physics());
  btCollisionObject* boxObj = nullptr;
  btCollisionObject* sphereObj = nullptr;
  for (auto& r : impl.colliders)
    if (r->collider->gameObject().name == "Block") boxObj = r->object.get();
  for (auto& b : impl.bodies) sphereObj = b->body.get();
  ASSERT_TRUE(boxObj && sphereObj);
  ASSERT_EQ(boxObj->getCollisionShape()->getShapeType(), BOX_SHAPE_PROXYTYPE);
  ASSERT_EQ(sphereObj->getCollisionShape()->getShapeType(),
            capsule ? CAPSULE_SHAPE_PROXYTYPE : SPHERE_SHAPE_PROXYTYPE);

  btDefaultCollisionConfiguration plainConfig;
  btCollisionDispatcher plain(&plainConfig);
  const std::optional<Contact> want = Collide(plain, *sphereObj, *boxObj, *boxObj);
  for (bool sphereFirst : {true, false}) {
    SCOPED_TRACE(sphereFirst ? "sphere first" : "box first");
    bool exact = false;
    int points = 0;
    const std::optional<Contact> got =
        sphereFirst ? Collide(impl.dispatcher, *sphereObj, *boxObj, *boxObj, &exact, &points)
                    : Collide(impl.dispatcher, *boxObj, *sphereObj, *boxObj, &exact, &points);
    EXPECT_TRUE(exact);
    ASSERT_EQ(got.has_value(), want.has_value());
    if (!want) continue;
    EXPECT_NEAR(got->distance, want->distance, 2e-3f);
    EXPECT_GT(got->normal.dot(want->normal), std::cos(0.02f));
    if (!c.tie) EXPECT_LT((got->point - want->point).length(), 3e-3f);
    EXPECT_GE(points, c.leastPoints);
    // The point lies on the box's surface: as deep inside the item, along the
    // normal, as the contact is deep.
    const btVector3 lifted = got->point + got->normal * (got->distance + c.radius);
    const btTransform& pose = sphereObj->getWorldTransform();
    btVector3 core = pose.getOrigin();
    if (capsule) {
      const float half = 0.5f * c.height - c.radius;
      const btVector3 axis = pose.getBasis().getColumn(1);
      const float s = std::clamp((lifted - core).dot(axis), -half, half);
      core += axis * s;
    }
    EXPECT_LT((lifted - core).length(), 3e-3f);
  }
}

// Wood items: capsules of radius 0.07, 0.32 long.
constexpr float kR = 0.07f, kH = 0.32f;
INSTANTIATE_TEST_SUITE_P(
    Placements, ItemOnBox,
    ::testing::Values(
        PlacementCase{"SphereOnTheTopFace", {0.1f, 0.5f + 0.13f - 0.01f, -0.2f}, 0.13f},
        PlacementCase{"SphereSunkIntoASide", {0.55f, 0.1f, 0.2f}, 0.13f},
        PlacementCase{"SphereOnAnEdge", {0.55f, 0.55f, 0.0f}, 0.13f},
        PlacementCase{"SphereOnACorner", {0.56f, 0.56f, -0.56f}, 0.13f},
        PlacementCase{"SphereJustApart", {0.0f, 0.5f + 0.13f + 0.01f, 0.0f}, 0.13f},
        PlacementCase{"SphereFarApart", {0.0f, 0.5f + 0.13f + 0.3f, 0.0f}, 0.13f},
        PlacementCase{"SphereCentreInside", {0.1f, 0.42f, 0.05f}, 0.13f},
        PlacementCase{"SphereLargerThanTheBox", {0.3f, 1.1f, 0.2f}, 0.7f},
        PlacementCase{"CapsuleLyingOnTheTopFace",
                      {0.1f, 0.5f + kR - 0.005f, 0.0f},
                      kR,
                      kH,
                      {0, 0, 90},
                      true,
                      2},
        PlacementCase{
            "CapsuleStandingOnTheTopFace", {0.1f, 0.5f + 0.5f * kH - 0.005f, 0.0f}, kR, kH},
        PlacementCase{"CapsuleTiltedOnTheTopFace", {0.0f, 0.5f + 0.1f, 0.1f}, kR, kH, {0, 30, 60}},
        PlacementCase{
            "CapsuleAcrossAnEdge", {0.5f, 0.5f + kR - 0.01f, 0.0f}, kR, kH, {0, 0, 90}, true},
        PlacementCase{"CapsuleAgainstACorner", {0.6f, 0.6f, 0.6f}, kR, kH, {40, 0, 50}},
        PlacementCase{"CapsuleEndIntoASide", {0.5f + 0.1f, 0.0f, 0.0f}, kR, kH, {0, 0, 90}},
        PlacementCase{
            "CapsuleJustApart", {0.0f, 0.5f + kR + 0.01f, 0.0f}, kR, kH, {0, 0, 90}, true},
        PlacementCase{"CapsuleFarApart", {0.0f, 0.5f + kR + 0.3f, 0.0f}, kR, kH, {0, 0, 90}},
        PlacementCase{"CapsuleCoreInside", {0.0f, 0.45f, 0.0f}, kR, kH, {0, 0, 90}, true},
        PlacementCase{"CharacterOnABlock", {0.2f, 0.5f + 0.75f - 0.004f, 0.1f}, 0.3f, 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// Soil and wood items on a floor of unit blocks land, roll across the seams
// and settle on the floor's top face.
TEST_F(PhysicsTest, ItemsRestOnAFloorOfBlocks) {
  for (int x = -3; x <= 3; ++x)
    for (int z = -3; z <= 3; ++z) Box(Object("Block", {float(x), -0.5f, float(z)}), {1, 1, 1});
  GameObject* soil = Object("Soil", {0.5f, 1.0f, 0.5f});
  Sphere(soil, 0.13f);
  GameObject* wood = Object("Wood", {-0.5f, 1.0f, -0.5f});
  wood->transform().SetRotation(glm::quat(glm::radians(glm::vec3(20, 0, 70))));
  auto* k = wood->AddComponent<engine::CapsuleCollider>();
  k->radius = kR;
  k->height = kH;
  for (GameObject* item : {soil, wood}) {
    Rigidbody* rb = Body(item, false);
    rb->angularDrag = 0.5f;
  }
  Step(10);
  soil->GetComponent<Rigidbody>()->SetVelocity({0.8f, 0.0f, 0.3f});
  wood->GetComponent<Rigidbody>()->SetVelocity({-0.5f, 0.0f, 0.6f});
  Step(400);
  EXPECT_NEAR(soil->transform().position().y, 0.13f, 0.01f);
  // Lying on its side.
  EXPECT_NEAR(wood->transform().position().y, kR, 0.01f);
  EXPECT_LT(std::abs(wood->transform().up().y), 0.05f);
  // Still, or rolling out slowly: neither bouncing nor jittering.
  for (GameObject* item : {soil, wood})
    EXPECT_LT(glm::length(item->GetComponent<Rigidbody>()->velocity()), 0.1f) << item->name;
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// The nearest point of a segment to a box, against a fine walk along the
// segment: segments passing by faces, edges and corners, through the box,
// parallel to faces, and of no length.
TEST(SegmentBoxNearest, FindsTheLeastDistanceAlongTheSegment) {
  const btVector3 e(0.5f, 0.3f, 0.8f);
  auto dist = [&](const btVector3& p) {
    btVector3 q = p;
    q.setMax(-e);
    q.setMin(e);
    return (p - q).length();
  };
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / 16777216.0f * 4.0f - 2.0f;
  };
  std::vector<std::pair<btVector3, btVector3>> segments = {
      {{-2, 0.9f, 0}, {2, 0.9f, 0}},        // parallel to the top face
      {{0.7f, 0.5f, -2}, {0.7f, 0.5f, 2}},  // along an edge, outside
      {{-2, -2, -2}, {2, 2, 2}},            // through the box
      {{1, 1, 1}, {1, 1, 1}},               // a point
      {{0.6f, 0.2f, 0.1f}, {3, 0.2f, 0.1f}}};
  for (int i = 0; i < 200; ++i)
    segments.push_back({{next(), next(), next()}, {next(), next(), next()}});
  for (const auto& [a, b] : segments) {
    const btVector3 d = b - a;
    const float t = engine::SegmentBoxNearest(a, d, e);
    ASSERT_GE(t, 0.0f);
    ASSERT_LE(t, 1.0f);
    float walked = dist(a);
    for (int k = 1; k <= 2000; ++k) walked = std::min(walked, dist(a + d * (float(k) / 2000.0f)));
    EXPECT_NEAR(dist(a + d * t), walked, 1e-3f) << "from " << a.x() << "," << a.y() << "," << a.z()
                                                << " to " << b.x() << "," << b.y() << "," << b.z();
  }
}

}  // namespace
}  // namespace physics_test
