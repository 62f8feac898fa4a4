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
#include <vector>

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

// What one move can run into: the solid colliders and the characters whose
// boxes meet a box around the move, gathered from the broadphase once. Every
// sweep and overlap test of the move then looks at these few alone, instead
// of searching the world again for each.
struct Neighbourhood {
  std::vector<btCollisionObject*> solids;  // other than characters
  std::vector<Upright> characters;
  btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // the box gathered
  bool whole = false;                  // gathered over the move's whole reach
};

struct GatherCallback : btBroadphaseAabbCallback {
  GatherCallback(const PhysicsColliderRecord* self, const uint32_t* ignore, Neighbourhood* near)
      : self(self), ignore(ignore), near(near) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!BlocksCharacter(self, ignore, o)) return true;
    Upright c;
    if (CharacterCapsule(o, &c)) {
      near->characters.push_back(c);
    } else {
      near->solids.push_back(o);
    }
    return true;
  }
  const PhysicsColliderRecord* self;
  const uint32_t* ignore;
  Neighbourhood* near;
};

// Everything whose box meets [lo, hi], in the broadphase's order.
void Gather(Impl& impl, const PhysicsColliderRecord* r, const btVector3& lo, const btVector3& hi,
            Neighbourhood* near) {
  near->solids.clear();
  near->characters.clear();
  near->lo = lo;
  near->hi = hi;
  near->whole = false;
  GatherCallback cb(r, impl.ignore, near);
  impl.broadphase.aabbTest(lo, hi, cb);
}

// The box of an upright capsule swept from `from` by `motion`.
void SweptBox(const Upright& c, const btVector3& motion, btVector3* lo, btVector3* hi) {
  const btVector3 ext(c.radius, c.half + c.radius, c.radius);
  const btVector3 to = c.centre + motion;
  *lo = btVector3(std::min(c.centre.x(), to.x()), std::min(c.centre.y(), to.y()),
                  std::min(c.centre.z(), to.z())) -
        ext;
  *hi = btVector3(std::max(c.centre.x(), to.x()), std::max(c.centre.y(), to.y()),
                  std::max(c.centre.z(), to.z())) +
        ext;
}

bool Overlaps(const btCollisionObject* o, const btVector3& lo, const btVector3& hi) {
  const btBroadphaseProxy* p = o->getBroadphaseHandle();
  return p && TestAabbAgainstAabb2(lo, hi, p->m_aabbMin, p->m_aabbMax);
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  explicit SweepCallback(btVector3 dir) : dir(dir) {}
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Offer(r.m_hitFraction, n);
    return m_closestHitFraction;
  }
  // An exact capsule sweep against another character.
  void SweepCharacter(const Upright& from, const btVector3& motion, const Upright& other) {
    const float radius = from.radius + other.radius;
    float t = 0.0f;
    btVector3 n(0, 0, 0);
    const btVector3 sep = Separation(from, other);
    if (sep.length2() < radius * radius) {
      // Already touching: only a move further in is stopped, at once.
      n = sep.length2() > 1e-12f ? sep.normalized() : btVector3(0, 1, 0);
    } else if (!SweepPointAtSegment(from.centre - other.centre, motion, from.half + other.half,
                                    radius, &t, &n)) {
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
  btVector3 dir;
  btVector3 normal{0, 0, 0};
  bool hit = false;
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  explicit PenetrationCallback(const btCollisionObject* self) : self(self) {}
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // The normal points from the second object towards the first.
    const bool selfFirst = w0->getCollisionObject() == self;
    Offer(cp.getDistance(), selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
    return 0;
  }
  void Character(const Upright& at, const Upright& other) {
    const btVector3 sep = Separation(at, other);
    const float radius = at.radius + other.radius;
    if (sep.length2() >= radius * radius) return;
    const float dist = sep.length();
    Offer(dist - radius, dist > 1e-6f ? sep / dist : btVector3(1, 0, 0));
  }
  // A contact at signed `distance` whose normal `n` points out towards us.
  void Offer(float distance, const btVector3& n) {
    if (distance >= -1e-4f || distance >= deepest) return;
    deepest = distance;
    push = n * -distance;
  }
  const btCollisionObject* self;
  float deepest = 0.0f;
  btVector3 push{0, 0, 0};
};

struct MoveRules {
  float skin;
  float cosSlope;  // the least normal height of walkable ground
  float stepUp;    // the step offset, for a grounded character walking
};

bool Inside(const btVector3& lo, const btVector3& hi, const Neighbourhood& near) {
  return lo.x() >= near.lo.x() && lo.y() >= near.lo.y() && lo.z() >= near.lo.z() &&
         hi.x() <= near.hi.x() && hi.y() <= near.hi.y() && hi.z() <= near.hi.z();
}

// One move of one character: what it may meet, and its sweeps against that.
struct Move {
  Impl& impl;
  PhysicsColliderRecord* r;
  Neighbourhood& near;
  btVector3 reachLo, reachHi;  // the whole reach, gathered when a test leaves near's box
  MoveRules m;
  uint32_t flags = kCollidedNone;

  // Makes sure `near` holds everything whose box meets [lo, hi]. Anything a
  // test can meet has a box that meets the test's own box, and every test
  // box of a usual move lies in the first, small box gathered; a move that
  // strays further (a push out of an overlap, a slide off steep ground)
  // gathers its whole reach once and keeps to that.
  void Cover(const btVector3& lo, const btVector3& hi) const {
    if (near.whole || Inside(lo, hi, near)) return;
    Gather(impl, r, reachLo, reachHi, &near);
    near.whole = true;
  }

  Impl::SweepHit Sweep(const btVector3& from, const btVector3& motion) const {
    Impl::SweepHit hit;
    const float len = motion.length();
    if (len < 1e-7f) return hit;
    const Upright self = CapsuleOf(r, from);
    btVector3 lo, hi;
    SweptBox(self, motion, &lo, &hi);
    Cover(lo, hi);
    SweepCallback cb(motion / len);
    for (const Upright& c : near.characters) cb.SweepCharacter(self, motion, c);
    const auto* shape = static_cast<const btConvexShape*>(r->shape.get());
    const btTransform a(btQuaternion::getIdentity(), from),
        b(btQuaternion::getIdentity(), from + motion);
    for (btCollisionObject* o : near.solids) {
      if (cb.m_closestHitFraction <= 0.0f) break;
      if (!Overlaps(o, lo, hi)) continue;
      btCollisionWorld::objectQuerySingle(shape, a, b, o, o->getCollisionShape(),
                                          o->getWorldTransform(), cb, 0.0f);
    }
    if (!cb.hit) return hit;
    hit.hit = true;
    hit.fraction = cb.m_closestHitFraction;
    hit.normal = cb.normal.length2() > 0 ? cb.normal.normalized() : btVector3(0, 1, 0);
    return hit;
  }

  // Gets out of whatever the character overlaps, a few pushes at most.
  void Depenetrate(btVector3& pos) const {
    btCollisionObject* self = r->object.get();
    for (int i = 0; i < kMaxDepenetration; ++i) {
      impl.PlaceCharacterObject(r, pos, false);
      const Upright at = CapsuleOf(r, pos);
      btVector3 lo, hi;
      SweptBox(at, btVector3(0, 0, 0), &lo, &hi);
      Cover(lo, hi);
      PenetrationCallback cb(self);
      for (const Upright& c : near.characters) cb.Character(at, c);
      for (btCollisionObject* o : near.solids)
        if (Overlaps(o, lo, hi)) impl.dynamics.contactPairTest(self, o, cb);
      if (cb.deepest >= 0.0f) return;
      pos += cb.push * 1.01f;
    }
  }

  // The one slide loop: sweeps `motion` from `pos` up to kMaxSlides times,
  // stopping the skin short of what it meets (along that surface's normal,
  // not along the path) and going on along it with what is left.
  // `onHit(normal)` sees each surface, may change the normal to slide along,
  // and returns false to stop there; `goOn(rest)` tells whether what is left
  // is worth a sweep.
  template <class OnHit, class GoOn>
  void Slide(btVector3& pos, btVector3 motion, OnHit onHit, GoOn goOn) const {
    for (int i = 0; i < kMaxSlides; ++i) {
      const float len = motion.length();
      if (len < 1e-6f) return;
      const btVector3 dir = motion / len;
      const Impl::SweepHit h = Sweep(pos, motion);
      if (!h.hit) {
        pos += motion;
        return;
      }
      btVector3 n = h.normal;
      const float travel = std::max(0.0f, h.fraction * len - m.skin / std::max(-dir.dot(n), 0.25f));
      pos += dir * travel;
      if (!onHit(n)) return;
      const btVector3 rest = dir * (len - travel);
      motion = rest - n * rest.dot(n);
      if (!goOn(motion)) return;
    }
  }

  // Up by `rise` (the step offset, or the upward part of the move): the
  // height gained; an upward move that meets a ceiling sets kCollidedAbove.
  float Rise(btVector3& pos, float rise, bool upward) {
    if (!(rise > 0.0f)) return 0.0f;
    const btVector3 up(0, 1, 0);
    float moved = rise;
    if (const Impl::SweepHit h = Sweep(pos, up * rise); h.hit) {
      moved = std::max(0.0f, h.fraction * rise - m.skin);
      if (upward) flags |= kCollidedAbove;
    }
    pos += up * moved;
    return moved;
  }

  // Along: slides over walls; only walkable slopes lift the character.
  // Returns whether something stood in the way.
  bool SlideAlong(btVector3& pos, const btVector3& side, uint32_t* sideFlags) const {
    if (side.length2() < 1e-12f) return false;
    const btVector3 sideDir = side.normalized();
    bool blocked = false;
    Slide(
        pos, side,
        [&](btVector3& n) {
          if (n.y() >= m.cosSlope) return true;
          blocked = true;
          *sideFlags |= n.y() < -0.7f ? kCollidedAbove : kCollidedSides;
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
  void SettleDown(btVector3& pos, float fall) {
    if (!(fall > 0.0f)) return;
    Slide(
        pos, btVector3(0, -fall, 0),
        [&](btVector3& n) {
          if (n.y() > 1e-3f) flags |= kCollidedBelow;
          return n.y() < m.cosSlope;
        },
        [](const btVector3& rest) { return rest.y() < -1e-6f; });
  }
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

}  // namespace

void PhysicsWorld::Impl::PlaceCharacterObject(PhysicsColliderRecord* r, const btVector3& pos,
                                              bool teleport) {
  btCollisionObject* o = r->object.get();
  btTransform pose(btQuaternion::getIdentity(), pos);
  o->setWorldTransform(pose);
  if (teleport) o->setInterpolationWorldTransform(pose);
  if (o->getBroadphaseHandle()) dynamics.updateSingleAabb(o);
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
  MoveRules rules;
  rules.skin = std::max(mover->skinWidth, 1e-4f);
  rules.cosSlope = std::cos(glm::radians(std::clamp(mover->slopeLimit, 0.0f, 90.0f)));
  rules.stepUp = (wasGrounded && side.length2() > 1e-12f)
                     ? std::clamp(mover->stepOffset, 0.0f, capsuleHeight)
                     : 0.0f;

  const btVector3 start = r->object->getWorldTransform().getOrigin();
  const Upright self = CapsuleOf(r, start);
  // The whole way the move may take, and room for pushes out of an overlap.
  const float reach = side.length() + std::abs(vertical) + rules.stepUp + rules.skin + self.radius;
  const btVector3 ext(self.radius, self.half + self.radius, self.radius);
  const btVector3 reachLo = start - ext - btVector3(reach, reach, reach);
  const btVector3 reachHi = start + ext + btVector3(reach, reach, reach);
  // The way a usual move takes: along, up by the step or the upward part,
  // down by the downward part, and a little room. Most of the reach above is
  // the downward press, which needs no room sideways.
  const float along = side.length() + rules.skin + std::min(0.05f, self.radius);
  const float slack = rules.skin + std::min(0.05f, self.radius);
  btVector3 lo = start - ext - btVector3(along, std::max(-vertical, 0.0f) + slack, along);
  btVector3 hi =
      start + ext + btVector3(along, std::max(vertical, 0.0f) + rules.stepUp + slack, along);
  lo.setMax(reachLo);
  hi.setMin(reachHi);
  static Neighbourhood near;  // one buffer serves every move (moves never nest)
  Gather(*this, r, lo, hi, &near);
  Move move{*this, r, near, reachLo, reachHi, rules};
  btVector3 pos = start;
  move.Depenetrate(pos);
  // Any upward part of the move stays; only the step is undone below.
  move.Rise(pos, std::max(vertical, 0.0f), true);

  // Most moves meet nothing on the way: try the way without the step first
  // and step up only where something stands in it.
  float stepDone = 0.0f;
  const btVector3 beforeSide = pos;
  uint32_t sideFlags = kCollidedNone;
  if (move.SlideAlong(pos, side, &sideFlags) && rules.stepUp > 0.0f) {
    pos = beforeSide;
    sideFlags = kCollidedNone;
    stepDone = move.Rise(pos, rules.stepUp, false);
    move.SlideAlong(pos, side, &sideFlags);
  }
  move.flags |= sideFlags;
  move.SettleDown(pos, stepDone + std::max(-vertical, 0.0f));

  // The object keeps its old pose for the step, which reads the move as a
  // velocity and pushes dynamic bodies out of the way.
  PlaceCharacterObject(r, pos, false);
  glm::vec3 origin = ToGlm(pos) - r->centerOffset;
  t.SetPosition(origin);
  r->appliedVersion = t.version();
  mover->flags_ = move.flags;
  mover->velocity_ = dt > 0.0f ? ToGlm(pos - start) / dt : glm::vec3(0.0f);
  return move.flags;
}

}  // namespace engine
