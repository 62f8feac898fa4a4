// The character mover: sweep-and-slide of an upright capsule against solid
// static and kinematic colliders and other characters, in named steps: take a
// teleport, get out of what it overlaps, slide along (stepping up only where
// something blocks the way), then settle down onto the ground.
//
// Characters meet other characters by an exact capsule test of their own, not
// by Bullet's general convex sweep: in a crowded pit that general sweep with
// every neighbour was most of a move's cost and grew with the crowd.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"

namespace engine {

namespace {

using Impl = PhysicsWorld::Impl;

constexpr int kMaxSlides = 4;
constexpr int kMaxDepenetration = 4;
// Surfaces we slide away from, or along, do not stop us.
constexpr float kFacingAway = -1e-4f;

// What a character bumps into: solid, not dynamic, not itself or its own
// body's parts, and on a layer that collides with its own.
bool BlocksCharacter(const PhysicsColliderRecord* self, const uint32_t* ignore,
                     const btCollisionObject* o) {
  if (o == self->object.get()) return false;
  auto* info = Impl::Info(o);
  if (!info || !info->collides) return false;
  if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
  if (const btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject())
    return false;
  if (info->group == self->group) return false;
  return ((ignore[self->layer] >> info->layer) & 1u) == 0;
}

// An upright capsule: the centre, the half length of its straight part and
// its radius.
struct Upright {
  btVector3 centre;
  float half = 0.0f;
  float radius = 0.0f;
};

Upright CapsuleOf(const PhysicsColliderRecord* r, const btVector3& centre) {
  auto* shape = static_cast<const btCapsuleShape*>(r->shape.get());
  return {centre, shape->getHalfHeight(), shape->getRadius()};
}

// The capsule of another character's object, if `o` is one.
bool CharacterCapsule(const btCollisionObject* o, Upright* out) {
  const PhysicsObjectInfo* info = Impl::Info(o);
  if (!info || info->kind != PhysicsObjectInfo::kColliderObject) return false;
  auto* r = static_cast<const PhysicsColliderRecord*>(info);
  if (!r->isMover || !r->shape || r->object.get() != o) return false;
  *out = CapsuleOf(r, o->getWorldTransform().getOrigin());
  return true;
}

// The first t in [0, 1] at which the point p + t d comes within `radius` of
// the vertical segment from (0, -half, 0) to (0, half, 0), with the surface
// normal there. The sum of two upright capsules is such a segment and radius.
bool SweepPointAtSegment(const btVector3& p, const btVector3& d, float half, float radius, float* t,
                         btVector3* normal) {
  bool found = false;
  float best = 1.0f;
  // The straight side: an infinite upright cylinder, then the height check.
  const float a = d.x() * d.x() + d.z() * d.z();
  const float b = p.x() * d.x() + p.z() * d.z();
  const float c = p.x() * p.x() + p.z() * p.z() - radius * radius;
  if (a > 1e-12f && b < 0.0f) {
    const float disc = b * b - a * c;
    if (disc >= 0.0f) {
      const float s = (-b - std::sqrt(disc)) / a;
      const float y = p.y() + s * d.y();
      if (s >= 0.0f && s <= best && std::abs(y) <= half) {
        best = s;
        *normal = btVector3(p.x() + s * d.x(), 0.0f, p.z() + s * d.z());
        found = true;
      }
    }
  }
  // The two round ends.
  for (float end : {-half, half}) {
    const btVector3 q = p - btVector3(0.0f, end, 0.0f);
    const float qb = q.dot(d);
    const float qc = q.length2() - radius * radius;
    const float qa = d.length2();
    if (qa < 1e-12f || qb >= 0.0f) continue;
    const float disc = qb * qb - qa * qc;
    if (disc < 0.0f) continue;
    const float s = (-qb - std::sqrt(disc)) / qa;
    if (s < 0.0f || s > best) continue;
    const btVector3 at = q + d * s;
    // Only the cap's own half: the rest of the sphere lies inside the side.
    if ((end < 0.0f && at.y() > 0.0f) || (end > 0.0f && at.y() < 0.0f)) continue;
    best = s;
    *normal = at;
    found = true;
  }
  if (!found) return false;
  *t = best;
  if (normal->length2() > 1e-12f) normal->normalize();
  return true;
}

// The shortest vector from the segment of `b` to the segment of `a`.
btVector3 Separation(const Upright& a, const Upright& b) {
  btVector3 v = a.centre - b.centre;
  // Heights of the two segments overlap: only the horizontal part counts;
  // else the gap between the nearest ends.
  const float gap = std::abs(v.y()) - (a.half + b.half);
  if (gap <= 0.0f) return btVector3(v.x(), 0.0f, v.z());
  return btVector3(v.x(), v.y() > 0.0f ? gap : -gap, v.z());
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const PhysicsColliderRecord* self, const uint32_t* ignore, const Upright& from,
                btVector3 motion)
      : self(self), ignore(ignore), from(from), motion(motion), dir(motion.normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!BlocksCharacter(self, ignore, o)) return false;
    Upright other;
    if (!CharacterCapsule(o, &other)) return true;
    // The callback is ours and never const itself; Bullet only sees it so.
    const_cast<SweepCallback*>(this)->SweepCharacter(other);
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Offer(r.m_hitFraction, n);
    return m_closestHitFraction;
  }
  void SweepCharacter(const Upright& other) {
    const btVector3 p = from.centre - other.centre;
    const float half = from.half + other.half, radius = from.radius + other.radius;
    float t = 0.0f;
    btVector3 n(0, 0, 0);
    const btVector3 sep = Separation(from, other);
    if (sep.length2() < radius * radius) {
      // Already touching: only a move further in is stopped, at once.
      n = sep.length2() > 1e-12f ? sep.normalized() : btVector3(0, 1, 0);
    } else if (!SweepPointAtSegment(p, motion, half, radius, &t, &n)) {
      return;
    }
    if (t < m_closestHitFraction) Offer(t, n);
  }
  void Offer(float fraction, const btVector3& n) {
    if (n.dot(dir) > kFacingAway) return;
    m_closestHitFraction = fraction;
    normal = n;
    hit = true;
  }
  const PhysicsColliderRecord* self;
  const uint32_t* ignore;
  Upright from;
  btVector3 motion, dir;
  btVector3 normal{0, 0, 0};
  bool hit = false;
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  PenetrationCallback(const PhysicsColliderRecord* self, const uint32_t* ignore, const Upright& at)
      : self(self), ignore(ignore), at(at) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!BlocksCharacter(self, ignore, o)) return false;
    Upright other;
    if (!CharacterCapsule(o, &other)) return true;
    const btVector3 sep = Separation(at, other);
    const float radius = at.radius + other.radius;
    if (sep.length2() < radius * radius) {
      const float dist = sep.length();
      const btVector3 n = dist > 1e-6f ? sep / dist : btVector3(1, 0, 0);
      const_cast<PenetrationCallback*>(this)->Offer(dist - radius, n);
    }
    return false;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // The normal points from the second object towards the first.
    const bool selfFirst = w0->getCollisionObject() == self->object.get();
    Offer(cp.getDistance(), selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
    return 0;
  }
  // A contact at signed `distance` whose normal `n` points out towards us.
  void Offer(float distance, const btVector3& n) {
    if (distance >= -1e-4f || distance >= deepest) return;
    deepest = distance;
    push = n * -distance;
  }
  const PhysicsColliderRecord* self;
  const uint32_t* ignore;
  Upright at;
  float deepest = 0.0f;
  btVector3 push{0, 0, 0};
};

// Applies a pose game code gave the character since its last move (a
// teleport). False when the character has no object left.
bool TakeTeleport(Impl& impl, PhysicsColliderRecord* r) {
  Transform& t = r->collider->transform();
  const bool reshaped = Impl::ShapeParams(r) != r->shapeParams;
  if (t.version() == r->appliedVersion && !reshaped) return true;
  r->appliedVersion = t.version();
  if (reshaped || !SameVec(t.lossyScale(), r->appliedScale)) {
    impl.Place(r);
    impl.retired.clear();
    return r->object != nullptr;
  }
  impl.SetStandalonePose(r, true);
  return true;
}

// The one slide loop: sweeps `motion` from `pos` up to kMaxSlides times,
// stopping `skin` short of what it meets (along that surface's normal, not
// along the path) and going on along it with what is left. `onHit(normal)`
// sees each surface, may change the normal to slide along, and returns false
// to stop there; `goOn(rest)` tells whether what is left is worth a sweep.
template <class OnHit, class GoOn>
void Slide(Impl& impl, PhysicsColliderRecord* r, btVector3& pos, btVector3 motion, float skin,
           OnHit onHit, GoOn goOn) {
  for (int i = 0; i < kMaxSlides; ++i) {
    const float len = motion.length();
    if (len < 1e-6f) return;
    const btVector3 dir = motion / len;
    Impl::SweepHit h;
    if (!impl.SweepCharacter(r, pos, motion, &h)) {
      pos += motion;
      return;
    }
    btVector3 n = h.normal;
    const float travel = std::max(0.0f, h.fraction * len - skin / std::max(-dir.dot(n), 0.25f));
    pos += dir * travel;
    if (!onHit(n)) return;
    const btVector3 rest = dir * (len - travel);
    motion = rest - n * rest.dot(n);
    if (!goOn(motion)) return;
  }
}

struct MoveRules {
  float skin;
  float cosSlope;  // the least normal height of walkable ground
  float stepUp;    // the step offset, for a grounded character walking
};

// Up by `rise`: the step offset and any upward part of the move. The height
// gained, and kCollidedAbove in `flags` when an upward move met a ceiling.
float Rise(Impl& impl, PhysicsColliderRecord* r, btVector3& pos, float rise, bool upward,
           float skin, uint32_t* flags) {
  if (!(rise > 0.0f)) return 0.0f;
  const btVector3 up(0, 1, 0);
  Impl::SweepHit h;
  float moved = rise;
  if (impl.SweepCharacter(r, pos, up * rise, &h)) {
    moved = std::max(0.0f, h.fraction * rise - skin);
    if (upward) *flags |= kCollidedAbove;
  }
  pos += up * moved;
  return moved;
}

// Along: slides over walls; only walkable slopes lift the character.
// Returns whether something blocked the way.
bool SlideAlong(Impl& impl, PhysicsColliderRecord* r, btVector3& pos, const btVector3& side,
                const MoveRules& m, uint32_t* flags) {
  if (side.length2() < 1e-12f) return false;
  const btVector3 sideDir = side.normalized();
  bool blocked = false;
  Slide(
      impl, r, pos, side, m.skin,
      [&](btVector3& n) {
        if (n.y() >= m.cosSlope) return true;
        blocked = true;
        *flags |= n.y() < -0.7f ? kCollidedAbove : kCollidedSides;
        n.setY(0);
        if (n.length2() < 1e-8f) return false;
        n.normalize();
        return true;
      },
      [&](const btVector3& rest) { return rest.dot(sideDir) > 1e-6f; });
  return blocked;
}

// Down by `fall`: undoes the step and applies any downward part; stands on
// walkable ground, slides off steep ground.
void SettleDown(Impl& impl, PhysicsColliderRecord* r, btVector3& pos, float fall,
                const MoveRules& m, uint32_t* flags) {
  if (!(fall > 0.0f)) return;
  Slide(
      impl, r, pos, btVector3(0, -fall, 0), m.skin,
      [&](btVector3& n) {
        if (n.y() > 1e-3f) *flags |= kCollidedBelow;
        return n.y() < m.cosSlope;
      },
      [](const btVector3& rest) { return rest.y() < -1e-6f; });
}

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
  SweepCallback cb(r, ignore, CapsuleOf(r, from), motion);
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
    PenetrationCallback cb(r, ignore, CapsuleOf(r, pos));
    dynamics.contactTest(r->object.get(), cb);
    if (cb.deepest >= 0.0f) return;
    pos += cb.push * 1.01f;
  }
}

uint32_t PhysicsWorld::Impl::MoveCharacter(PhysicsColliderRecord* r, glm::vec3 displacement) {
  auto* mover = static_cast<CharacterMover*>(r->collider);
  if (!r->object || !TakeTeleport(*this, r)) return kCollidedNone;
  Transform& t = mover->transform();
  const TimeState& time = world.time();
  const float dt = time.inFixedStep ? time.fixedDeltaTime : time.deltaTime;
  const float dist = glm::length(displacement);
  if (!(dist > 1e-7f) || dist < mover->minMoveDistance) {
    mover->velocity_ = glm::vec3(0.0f);
    return mover->flags_;
  }

  const btVector3 side(displacement.x, 0, displacement.z);
  const float vertical = displacement.y;
  const float capsuleHeight = std::abs(mover->height * t.lossyScale().y);
  const bool wasGrounded = (mover->flags_ & kCollidedBelow) != 0;
  MoveRules m;
  m.skin = std::max(mover->skinWidth, 1e-4f);
  m.cosSlope = std::cos(glm::radians(std::clamp(mover->slopeLimit, 0.0f, 90.0f)));
  m.stepUp = (wasGrounded && side.length2() > 1e-12f)
                 ? std::clamp(mover->stepOffset, 0.0f, capsuleHeight)
                 : 0.0f;

  const btVector3 start = r->object->getWorldTransform().getOrigin();
  btVector3 pos = start;
  Depenetrate(r, pos);
  uint32_t flags = kCollidedNone;
  // Any upward part of the move stays; only the step is undone below.
  Rise(*this, r, pos, std::max(vertical, 0.0f), true, m.skin, &flags);
  float stepDone = 0.0f;

  // Most moves meet nothing on the way: try the way without the step first
  // and step up only where something stands in it.
  const btVector3 beforeSide = pos;
  uint32_t sideFlags = kCollidedNone;
  if (SlideAlong(*this, r, pos, side, m, &sideFlags) && m.stepUp > 0.0f) {
    pos = beforeSide;
    sideFlags = kCollidedNone;
    stepDone = Rise(*this, r, pos, m.stepUp, false, m.skin, &flags);
    SlideAlong(*this, r, pos, side, m, &sideFlags);
  }
  flags |= sideFlags;
  SettleDown(*this, r, pos, stepDone + std::max(-vertical, 0.0f), m, &flags);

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
