// Parked bodies (kinematic, without colliders: items carried or buried) are
// not stepped, yet read back exactly as if they had been: the same pose and
// the same velocities, bit for bit, as a kinematic Bullet body stepped next to
// them the plain way.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"
#include "platform/physics/physics_internal.h"

namespace physics_test {
namespace {

// What a parked body goes through between two steps.
enum class Action { kNone, kCarried, kTeleport, kMovePosition };

struct ParkedCase {
  const char* name;
  Action actions[6];
  bool unparkDynamic;  // read back after a switch to dynamic, else while parked
};
void PrintTo(const ParkedCase& c, std::ostream* os) {
  *os << c.name;
}

class Parked : public PhysicsTest, public ::testing::WithParamInterface<ParkedCase> {
 protected:
  // The Bullet body behind a record, as the step last left it.
  static const btRigidBody& Inner(Rigidbody* rb) {
    for (auto& b :
         engine::PhysicsAccess::Of(rb->gameObject().world().System<engine::PhysicsWorld>()).bodies)
      if (b->rb == rb) return *b->body;
    ADD_FAILURE() << "no record";
    static btRigidBody none(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, nullptr));
    return none;
  }
};

TEST_P(Parked, ReadsBackAsIfSteppedEveryStep) {
  const ParkedCase& c = GetParam();
  constexpr float kDt = 0.02f;
  GameObject* carrier = Object("Carrier", {1, 2, 3});
  GameObject* item = Object("Item", {0, 0, 0}, carrier);
  item->transform().SetLocalPosition({0.3f, 0.7f, -0.2f});
  item->transform().SetLocalRotation(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3))));
  Rigidbody* rb = Body(item, true);
  rb->SetUseGravity(false);

  // The reference: a kinematic body stepped as the world steps one.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
  btRigidBody ref(info);
  ref.setCollisionFlags(ref.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  auto pose = [&] {
    const engine::Transform& t = item->transform();
    return btTransform(engine::ToBt(t.rotation()), engine::ToBt(t.position()));
  };
  ref.setWorldTransform(pose());
  ref.setInterpolationWorldTransform(pose());

  int frame = 0;
  for (Action a : c.actions) {
    ++frame;
    bool teleported = false, moved = false;
    glm::vec3 target{0.0f};
    switch (a) {
      case Action::kNone:
        break;
      case Action::kCarried:
        carrier->transform().SetPosition({1 + 0.11f * frame, 2, 3 - 0.05f * frame});
        carrier->transform().SetRotation(glm::angleAxis(0.3f * frame, glm::vec3(0, 1, 0)));
        teleported = true;
        break;
      case Action::kTeleport:
        item->transform().SetPosition({5, 1, 0.25f * frame});
        teleported = true;
        break;
      case Action::kMovePosition:
        target = item->transform().position() + glm::vec3(0.1f, 0, -0.05f);
        rb->MovePosition(target);
        moved = true;
        break;
    }
    Step();
    if (teleported) {
      ref.setWorldTransform(pose());
      ref.setInterpolationWorldTransform(pose());
    }
    if (moved) {
      btTransform w = ref.getWorldTransform();
      w.setOrigin(engine::ToBt(target));
      ref.setWorldTransform(w);
    }
    ref.saveKinematicState(kDt);
    ref.clearForces();
  }
  if (c.actions[5] == Action::kCarried) {
    // Not stepped: the Bullet body still holds an older pose.
    EXPECT_NE(Inner(rb).getWorldTransform().getOrigin(), ref.getWorldTransform().getOrigin());
  }
  if (c.unparkDynamic) rb->SetKinematic(false);

  // Reading it brings it up to date.
  EXPECT_EQ(rb->velocity(), engine::ToGlm(ref.getLinearVelocity()));
  EXPECT_EQ(rb->angularVelocity(), engine::ToGlm(ref.getAngularVelocity()));
  EXPECT_EQ(rb->position(), engine::ToGlm(ref.getWorldTransform().getOrigin()));
  const btRigidBody& inner = Inner(rb);
  EXPECT_EQ(inner.getWorldTransform().getOrigin(), ref.getWorldTransform().getOrigin());
  EXPECT_EQ(inner.getWorldTransform().getBasis(), ref.getWorldTransform().getBasis());
  EXPECT_EQ(inner.getInterpolationWorldTransform().getOrigin(),
            ref.getInterpolationWorldTransform().getOrigin());
  if (c.unparkDynamic) {
    // Back in the simulation where its transform is, and moving on from there.
    const glm::vec3 at = item->transform().position();
    EXPECT_NEAR(glm::distance(at, engine::ToGlm(ref.getWorldTransform().getOrigin())), 0.0f, 1e-5f);
    const glm::vec3 v = rb->velocity();
    Step();
    EXPECT_NEAR(glm::distance(item->transform().position(), at + v * kDt), 0.0f, 1e-4f);
  }
}

using A = Action;
INSTANTIATE_TEST_SUITE_P(
    Cases, Parked,
    ::testing::Values(
        ParkedCase{"Still", {A::kNone, A::kNone, A::kNone, A::kNone, A::kNone, A::kNone}, false},
        ParkedCase{"CarriedEveryStep",
                   {A::kCarried, A::kCarried, A::kCarried, A::kCarried, A::kCarried, A::kCarried},
                   false},
        ParkedCase{"CarriedThenDropped",
                   {A::kCarried, A::kCarried, A::kCarried, A::kCarried, A::kCarried, A::kCarried},
                   true},
        ParkedCase{"TeleportedThenStill",
                   {A::kTeleport, A::kNone, A::kNone, A::kNone, A::kNone, A::kNone},
                   true},
        ParkedCase{"TeleportedLastStep",
                   {A::kNone, A::kNone, A::kNone, A::kNone, A::kNone, A::kTeleport},
                   true},
        ParkedCase{"MovedLastStep",
                   {A::kCarried, A::kNone, A::kNone, A::kNone, A::kNone, A::kMovePosition},
                   true},
        ParkedCase{"MovedThenStill",
                   {A::kMovePosition, A::kMovePosition, A::kNone, A::kNone, A::kNone, A::kNone},
                   false},
        ParkedCase{
            "MovedAndCarried",
            {A::kMovePosition, A::kCarried, A::kMovePosition, A::kCarried, A::kNone, A::kCarried},
            true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_test
