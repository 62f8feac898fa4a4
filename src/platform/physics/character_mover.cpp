// The character mover: sweep-and-slide of an upright capsule against solid
// static and kinematic colliders, in three passes (step up, along, down).
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"

namespace engine {

namespace {

constexpr int kMaxSlides = 4;
constexpr int kMaxDepenetration = 4;

// What a character bumps into: solid, not dynamic, not itself or its own
// body's parts, and on a layer that collides with its own.
bool BlocksCharacter(const PhysicsColliderRecord* self, const uint32_t* ignore,
                     const btCollisionObject* o) {
  if (o == self->object.get()) return false;
  auto* info = PhysicsWorld::Impl::Info(o);
  if (!info || !info->collides) return false;
  if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
  if (const btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject())
    return false;
  if (info->group == self->group) return false;
  return ((ignore[self->layer] >> info->layer) & 1u) == 0;
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const PhysicsColliderRecord* self, const uint32_t* ignore, btVector3 dir)
      : self(self), ignore(ignore), dir(dir) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return BlocksCharacter(self, ignore, static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we slide away from, or along, do not stop us.
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    normal = n;
    hit = true;
    return r.m_hitFraction;
  }
  const PhysicsColliderRecord* self;
  const uint32_t* ignore;
  btVector3 dir;
  btVector3 normal{0, 0, 0};
  bool hit = false;
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  PenetrationCallback(const PhysicsColliderRecord* self, const uint32_t* ignore)
      : self(self), ignore(ignore) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return BlocksCharacter(self, ignore, static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (d >= -1e-4f || d >= deepest) return 0;
    deepest = d;
    // The normal points from the second object towards the first.
    bool selfFirst = w0->getCollisionObject() == self->object.get();
    push = (selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * -d;
    return 0;
  }
  const PhysicsColliderRecord* self;
  const uint32_t* ignore;
  float deepest = 0.0f;
  btVector3 push{0, 0, 0};
};

}  // namespace

void PhysicsWorld::Impl::PlaceCharacterObject(PhysicsColliderRecord* r, const btVector3& pos,
                                              bool teleport) {
  btCollisionObject* o = r->object.get();
  btTransform pose(btQuaternion::getIdentity(), pos);
  o->setWorldTransform(pose);
  if (teleport) o->setInterpolationWorldTransform(pose);
  if (o->getBroadphaseHandle()) dynamics.updateSingleAabb(o);
}

bool PhysicsWorld::Impl::SweepCharacter(PhysicsColliderRecord* r, const btVector3& from,
                                        const btVector3& motion, SweepHit* hit) {
  hit->hit = false;
  hit->fraction = 1.0f;
  float len = motion.length();
  if (len < 1e-7f) return false;
  auto* shape = static_cast<btConvexShape*>(r->shape.get());
  SweepCallback cb(r, ignore, motion / len);
  btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), from + motion);
  dynamics.convexSweepTest(shape, a, b, cb, 0.0f);
  if (!cb.hit) return false;
  hit->hit = true;
  hit->fraction = cb.m_closestHitFraction;
  hit->normal = cb.normal.length2() > 0 ? cb.normal.normalized() : btVector3(0, 1, 0);
  return true;
}

void PhysicsWorld::Impl::Depenetrate(PhysicsColliderRecord* r, btVector3& pos) {
  for (int i = 0; i < kMaxDepenetration; ++i) {
    PlaceCharacterObject(r, pos, false);
    PenetrationCallback cb(r, ignore);
    dynamics.contactTest(r->object.get(), cb);
    if (cb.deepest >= 0.0f) return;
    pos += cb.push * 1.01f;
  }
}

uint32_t PhysicsWorld::Impl::MoveCharacter(PhysicsColliderRecord* r, glm::vec3 displacement) {
  auto* mover = static_cast<CharacterMover*>(r->collider);
  if (!r->object) return kCollidedNone;
  Transform& t = mover->transform();
  bool reshaped = ShapeParams(r) != r->shapeParams;
  if (t.version() != r->appliedVersion || reshaped) {
    // Placed by game code since the last move: a teleport.
    r->appliedVersion = t.version();
    if (reshaped || !SameVec(t.lossyScale(), r->appliedScale)) {
      Place(r);
      retired.clear();
      if (!r->object) return kCollidedNone;
    } else {
      SetStandalonePose(r, true);
    }
  }
  const TimeState& time = world.time();
  float dt = time.inFixedStep ? time.fixedDeltaTime : time.deltaTime;
  float dist = glm::length(displacement);
  if (!(dist > 1e-7f) || dist < mover->minMoveDistance) {
    mover->velocity_ = glm::vec3(0.0f);
    return mover->flags_;
  }

  const btVector3 up(0, 1, 0);
  const float skin = std::max(mover->skinWidth, 1e-4f);
  const float cosSlope = std::cos(glm::radians(std::clamp(mover->slopeLimit, 0.0f, 90.0f)));
  const btVector3 start = r->object->getWorldTransform().getOrigin();
  btVector3 pos = start;
  Depenetrate(r, pos);

  uint32_t flags = kCollidedNone;
  btVector3 side(displacement.x, 0, displacement.z);
  float vertical = displacement.y;
  float capsuleHeight = std::abs(mover->height * t.lossyScale().y);
  bool wasGrounded = (mover->flags_ & kCollidedBelow) != 0;
  float stepUp = (wasGrounded && side.length2() > 1e-12f)
                     ? std::clamp(mover->stepOffset, 0.0f, capsuleHeight)
                     : 0.0f;

  // Up: the step offset, then any upward part of the move.
  float stepDone = 0.0f;
  if (float rise = stepUp + std::max(vertical, 0.0f); rise > 0.0f) {
    SweepHit h;
    float moved = rise;
    if (SweepCharacter(r, pos, up * rise, &h)) {
      moved = std::max(0.0f, h.fraction * rise - skin);
      if (vertical > 0.0f) flags |= kCollidedAbove;
    }
    pos += up * moved;
    stepDone = std::min(stepUp, moved);
  }

  // Along: slide over walls; only walkable slopes lift the character.
  btVector3 remaining = side;
  const btVector3 sideDir = side.length2() > 0 ? side.normalized() : btVector3(0, 0, 0);
  for (int i = 0; i < kMaxSlides; ++i) {
    float len = remaining.length();
    if (len < 1e-6f) break;
    btVector3 dir = remaining / len;
    SweepHit h;
    if (!SweepCharacter(r, pos, remaining, &h)) {
      pos += remaining;
      break;
    }
    btVector3 n = h.normal;
    // Keep the skin as a gap along the surface normal, not along the path.
    float travel = std::max(0.0f, h.fraction * len - skin / std::max(-dir.dot(n), 0.25f));
    pos += dir * travel;
    if (n.y() < cosSlope) {
      flags |= n.y() < -0.7f ? kCollidedAbove : kCollidedSides;
      n.setY(0);
      if (n.length2() < 1e-8f) break;
      n.normalize();
    }
    btVector3 rest = dir * (len - travel);
    remaining = rest - n * rest.dot(n);
    if (remaining.dot(sideDir) <= 1e-6f) break;
  }

  // Down: undo the step and apply any downward part; stand on walkable ground,
  // slide off steep ground.
  if (float fall = stepDone + std::max(-vertical, 0.0f); fall > 0.0f) {
    btVector3 motion = -up * fall;
    for (int i = 0; i < kMaxSlides; ++i) {
      float len = motion.length();
      if (len < 1e-6f) break;
      btVector3 dir = motion / len;
      SweepHit h;
      if (!SweepCharacter(r, pos, motion, &h)) {
        pos += motion;
        break;
      }
      btVector3 n = h.normal;
      float travel = std::max(0.0f, h.fraction * len - skin / std::max(-dir.dot(n), 0.25f));
      pos += dir * travel;
      if (n.y() > 1e-3f) flags |= kCollidedBelow;
      if (n.y() >= cosSlope) break;
      btVector3 rest = dir * (len - travel);
      motion = rest - n * rest.dot(n);
      if (motion.y() >= -1e-6f) break;
    }
  }

  // The object keeps its old pose for the step, which reads the move as a
  // velocity and pushes dynamic bodies out of the way.
  PlaceCharacterObject(r, pos, false);
  glm::vec3 origin = ToGlm(pos) - r->centerOffset;
  t.SetPosition(origin);
  r->appliedVersion = t.version();
  mover->flags_ = flags;
  mover->velocity_ = dt > 0.0f ? ToGlm(pos - start) / dt : glm::vec3(0.0f);
  return flags;
}

}  // namespace engine
