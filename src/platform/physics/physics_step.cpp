// One physics step: sync, simulate, write the bodies back, then find the
// contacts and overlaps and call the components. Also the Bullet hooks that
// keep the pair and manifold counts.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/physics/physics_internal.h"
#include "platform/profile/profile.h"

namespace engine {

namespace {

// Solid pairs closer than this begin a contact; once begun, a contact lasts
// while Bullet keeps any point of the pair, so resting bodies do not flicker.
constexpr float kContactBeginDistance = 0.005f;

// The convex pieces of an object in world space: itself, or its compound's
// children.
struct Piece {
  const btConvexShape* shape;
  btTransform pose;
  int child;
};

int Pieces(const btCollisionObject* o, Piece out[], int capacity, std::vector<Piece>& overflow) {
  const btCollisionShape* s = o->getCollisionShape();
  if (s->isConvex()) {
    out[0] = {static_cast<const btConvexShape*>(s), o->getWorldTransform(), -1};
    return 1;
  }
  if (!s->isCompound()) return 0;
  auto* c = static_cast<const btCompoundShape*>(s);
  int n = c->getNumChildShapes();
  overflow.clear();
  for (int i = 0; i < n; ++i) {
    const btCollisionShape* child = c->getChildShape(i);
    if (!child->isConvex()) continue;
    Piece p{static_cast<const btConvexShape*>(child),
            o->getWorldTransform() * c->getChildTransform(i), i};
    if (i < capacity) {
      out[i] = p;
    } else {
      overflow.push_back(p);
    }
  }
  return n;
}

// The core of a piece (what is left without its margin): a point (a
// sphere), a segment (a capsule) or a box, in world space.
struct Core {
  enum Kind { kPoint, kSegment, kBox } kind;
  btVector3 centre;
  btVector3 axis;  // a segment's direction
  float half = 0;  // a segment's half length
  btMatrix3x3 basis;
  btVector3 extents;  // a box's half extents
  float margin = 0;
};

bool CoreOf(const Piece& p, Core* c) {
  c->centre = p.pose.getOrigin();
  c->margin = p.shape->getMargin();
  switch (p.shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      c->kind = Core::kPoint;
      return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* cap = static_cast<const btCapsuleShape*>(p.shape);
      c->kind = Core::kSegment;
      c->axis = p.pose.getBasis().getColumn(cap->getUpAxis());
      c->half = cap->getHalfHeight();
      return true;
    }
    case BOX_SHAPE_PROXYTYPE:
      c->kind = Core::kBox;
      c->basis = p.pose.getBasis();
      c->extents = static_cast<const btBoxShape*>(p.shape)->getHalfExtentsWithoutMargin();
      return true;
    default:
      return false;
  }
}

float PointBoxDistance(const btVector3& q, const Core& box) {
  const btVector3 local = box.basis.transpose() * (q - box.centre);
  btVector3 out(std::max(std::abs(local.x()) - box.extents.x(), 0.0f),
                std::max(std::abs(local.y()) - box.extents.y(), 0.0f),
                std::max(std::abs(local.z()) - box.extents.z(), 0.0f));
  return out.length();
}

// Bounds on the distance between a box core and another core: exact for a
// point or a segment; for two boxes, `upper` from the other's centre and
// `lower` from the boxes' face axes.
void CoreDistanceBounds(const Core& box, const Core& o, float* lower, float* upper) {
  *upper = PointBoxDistance(o.centre, box);
  switch (o.kind) {
    case Core::kPoint:
      *lower = *upper;
      return;
    case Core::kSegment: {
      // Exact: from the segment's point nearest the box.
      const btMatrix3x3 toBox = box.basis.transpose();
      const btVector3 a = toBox * (o.centre - o.axis * o.half - box.centre);
      const btVector3 d = toBox * (o.axis * (2.0f * o.half));
      const float t = SegmentBoxNearest(a, d, box.extents);
      *upper = PointBoxDistance(o.centre + o.axis * (o.half * (2.0f * t - 1.0f)), box);
      *lower = *upper;
      return;
    }
    case Core::kBox: {
      const btVector3 d = o.centre - box.centre;
      float sep = 0.0f;
      for (const Core* owner : {&box, &o}) {
        for (int i = 0; i < 3; ++i) {
          const btVector3 n = owner->basis.getColumn(i);
          float r = 0.0f;
          for (const Core* c : {&box, &o})
            for (int j = 0; j < 3; ++j) r += c->extents[j] * std::abs(n.dot(c->basis.getColumn(j)));
          sep = std::max(sep, std::abs(n.dot(d)) - r);
        }
      }
      *lower = sep;
      return;
    }
  }
}

// Overlaps that are clear by more than GJK's own error need no GJK: -1 for
// clearly apart, 1 for clearly overlapping, 0 when only GJK can tell.
int ClearCase(const Piece& a, const Piece& b, float threshold) {
  Core ca, cb;
  if (!CoreOf(a, &ca) || !CoreOf(b, &cb)) return 0;
  const Core* box = ca.kind == Core::kBox ? &ca : cb.kind == Core::kBox ? &cb : nullptr;
  if (!box) return 0;
  const Core& other = box == &ca ? cb : ca;
  float lower = 0.0f, upper = 0.0f;
  CoreDistanceBounds(*box, other, &lower, &upper);
  const float margins = ca.margin + cb.margin;
  constexpr float kTolerance = 5e-3f;
  if (upper - margins < threshold - kTolerance) return 1;
  if (lower - margins > threshold + kTolerance) return -1;
  return 0;
}

// Whether two convex pieces overlap, exactly touching excluded. GJK on the
// shapes' cores, then their margins; no penetration depth is needed.
bool PiecesOverlap(const Piece& a, const Piece& b) {
  btVector3 lo0, hi0, lo1, hi1;
  a.shape->getAabb(a.pose, lo0, hi0);
  b.shape->getAabb(b.pose, lo1, hi1);
  if (!TestAabbAgainstAabb2(lo0, hi0, lo1, hi1)) return false;
  if (int clear = ClearCase(a, b, -1e-4f)) return clear > 0;
  btGjkEpaSolver2::sResults res;
  btVector3 guess = b.pose.getOrigin() - a.pose.getOrigin();
  if (guess.length2() < 1e-12f) guess = btVector3(1, 0, 0);
  if (btGjkEpaSolver2::Distance(a.shape, a.pose, b.shape, b.pose, guess, res)) {
    float gap = res.distance - a.shape->getMargin() - b.shape->getMargin();
    return gap < -1e-4f;  // the threshold of ClearCase
  }
  return res.status == btGjkEpaSolver2::sResults::Penetrating;
}

}  // namespace

namespace {

PhysicsObjectInfo* ProxyInfo(const btBroadphaseProxy* p) {
  return p ? PhysicsWorld::Impl::Info(static_cast<const btCollisionObject*>(p->m_clientObject))
           : nullptr;
}

void Count(int& n, int delta) {
  n = std::max(0, n + delta);
}

}  // namespace

btBroadphasePair* PhysicsPairCache::Counter::addOverlappingPair(btBroadphaseProxy* p0,
                                                                btBroadphaseProxy* p1) {
  if (PhysicsObjectInfo* a = ProxyInfo(p0)) Count(a->broadphasePairs, 1);
  if (PhysicsObjectInfo* b = ProxyInfo(p1)) Count(b->broadphasePairs, 1);
  return nullptr;
}

void* PhysicsPairCache::Counter::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1,
                                                       btDispatcher*) {
  if (PhysicsObjectInfo* a = ProxyInfo(p0)) Count(a->broadphasePairs, -1);
  if (PhysicsObjectInfo* b = ProxyInfo(p1)) Count(b->broadphasePairs, -1);
  return nullptr;
}

void PhysicsPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  if (PhysicsObjectInfo* info = ProxyInfo(proxy); info && info->broadphasePairs == 0) return;
  btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
}

void PhysicsPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                             btDispatcher* dispatcher) {
  if (PhysicsObjectInfo* info = ProxyInfo(proxy); info && info->broadphasePairs == 0) return;
  btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
}

btPersistentManifold* PhysicsDispatcher::getNewManifold(const btCollisionObject* b0,
                                                        const btCollisionObject* b1) {
  if (PhysicsObjectInfo* a = PhysicsWorld::Impl::Info(b0)) Count(a->manifolds, 1);
  if (PhysicsObjectInfo* b = PhysicsWorld::Impl::Info(b1)) Count(b->manifolds, 1);
  return btCollisionDispatcher::getNewManifold(b0, b1);
}

void PhysicsDispatcher::releaseManifold(btPersistentManifold* m) {
  if (PhysicsObjectInfo* a = PhysicsWorld::Impl::Info(m->getBody0())) Count(a->manifolds, -1);
  if (PhysicsObjectInfo* b = PhysicsWorld::Impl::Info(m->getBody1())) Count(b->manifolds, -1);
  btCollisionDispatcher::releaseManifold(m);
}

bool PhysicsOverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                   btBroadphaseProxy* p1) const {
  auto* a = PhysicsWorld::Impl::Info(static_cast<btCollisionObject*>(p0->m_clientObject));
  auto* b = PhysicsWorld::Impl::Info(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  if (!a->collides || !b->collides) return false;
  if (!a->hasBody && !b->hasBody) return false;
  if (a->group == b->group) return false;
  return ((ignore_[a->layer] >> b->layer) & 1u) == 0;
}

// ------------------------------------------------------------------ step --

void PhysicsWorld::Impl::Step(float dt) {
  // Parked bodies (items in backpacks and in the ground, hundreds) are not
  // stepped: each catches up when read (Settle), counting the steps it
  // missed. That count holds only for steps of one length, and a step of no
  // length does less than a step: either way they catch up now, eagerly.
  const bool zero = btFuzzyZero(dt);
  if (zero || dt != parkedDt) {
    SettleAllParked();
    parkedDt = dt;
  }
  {
    QUARRY_PROFILE("frame/fixed/PhysicsWorld/sync");
    Sync();
  }
  {
    QUARRY_PROFILE("frame/fixed/PhysicsWorld/simulate");
    dynamics.stepSimulation(dt, 0);
    if (zero) {
      // No velocity from the last move; forces applied meanwhile are dropped.
      for (auto& b : bodies) {
        if (!b->parked) continue;
        Settle(b.get());
        b->body->clearForces();
        b->settledStep = steps + 1;
      }
    }
    ++steps;
  }
  {
    QUARRY_PROFILE("frame/fixed/PhysicsWorld/writeBack");
    WriteBackBodies();
  }
  QUARRY_PROFILE("frame/fixed/PhysicsWorld/collectAndDeliver");
  CollectAndDeliver();
}

void PhysicsWorld::Impl::WriteBackBodies() {
  // Dynamic bodies move their transforms; parts of the compound move with
  // them, so their new versions are not game moves.
  for (auto& bp : bodies) {
    PhysicsBodyRecord* b = bp.get();
    if (!b->inWorld || b->kinematic || b->proxy || !b->body->isActive()) continue;
    const btTransform& pose = b->body->getWorldTransform();
    Transform& t = b->rb->transform();
    t.SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
    b->appliedVersion = t.version();
    for (PhysicsColliderRecord* p : b->parts)
      p->appliedVersion = p->collider->transform().version();
  }
}

void PhysicsWorld::Impl::CollectAndDeliver() {
  for (PairEntry& e : pairs) e.st.seen = false;
  found.clear();
  {
    QUARRY_PROFILE("frame/fixed/PhysicsWorld/collectAndDeliver/contacts");
    FindContacts();
  }
  {
    QUARRY_PROFILE("frame/fixed/PhysicsWorld/collectAndDeliver/overlaps");
    FindOverlaps();
  }
  std::vector<PendingEvent> events;
  std::vector<EndNotice> ends;
  {
    QUARRY_PROFILE("frame/fixed/PhysicsWorld/collectAndDeliver/match");
    MatchFoundPairs();
    RetireAndQueue(events, ends);
  }
  QUARRY_PROFILE("frame/fixed/PhysicsWorld/collectAndDeliver/deliver");
  // Ends first, so a collider that leaves one volume and enters another in
  // one step hears about it in that order.
  for (EndNotice& n : ends) DeliverEnd(n);
  for (PendingEvent& p : events) {
    if (!pairs[p.pair].st.live) continue;  // ended by an earlier callback
    Deliver(p.event, p.a, p.b, p.pair);
  }
}

void PhysicsWorld::Impl::AddFound(PhysicsColliderRecord* r0, PhysicsColliderRecord* r1,
                                  bool overlap, bool keepOnly) {
  if (r0->serial > r1->serial) std::swap(r0, r1);
  const PairKey key{r0->serial, r1->serial, overlap};
  // The points of one manifold name one pair: one entry will do.
  if (!found.empty() && found.back().key == key) {
    found.back().keepOnly = found.back().keepOnly && keepOnly;
    return;
  }
  found.push_back({key, r0, r1, keepOnly});
}

namespace {

// Whether the colliders of an object's contact points depend on the point:
// a body with more than one part.
bool Compound(const btCollisionObject* o) {
  const PhysicsObjectInfo* info = PhysicsWorld::Impl::Info(o);
  return info && info->kind == PhysicsObjectInfo::kBodyObject &&
         static_cast<const PhysicsBodyRecord*>(info)->parts.size() > 1;
}

}  // namespace

void PhysicsWorld::Impl::FindContacts() {
  // Solid contacts, from the manifolds the step has built.
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    if (!Compound(m->getBody0()) && !Compound(m->getBody1())) {
      // Every point names the same two colliders: one pair, begun when any
      // point is near enough.
      PhysicsColliderRecord* r0 = Resolve(m->getBody0(), -1);
      PhysicsColliderRecord* r1 = Resolve(m->getBody1(), -1);
      if (!r0 || !r1 || r0 == r1 || r0->trigger || r1->trigger) continue;
      if (!r0->hasBody && !r1->hasBody) continue;
      bool near = false;
      for (int j = 0; j < points && !near; ++j)
        near = !(m->getContactPoint(j).getDistance() > kContactBeginDistance);
      AddFound(r0, r1, false, !near);
      continue;
    }
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      PhysicsColliderRecord* r0 = Resolve(m->getBody0(), pt.m_index0);
      PhysicsColliderRecord* r1 = Resolve(m->getBody1(), pt.m_index1);
      if (!r0 || !r1 || r0 == r1 || r0->trigger || r1->trigger) continue;
      if (!r0->hasBody && !r1->hasBody) continue;
      // Far enough only to keep a contact that has begun.
      AddFound(r0, r1, false, pt.getDistance() > kContactBeginDistance);
    }
  }
}

void PhysicsWorld::Impl::FindOverlaps() {
  // Overlaps, measured now for every pair of boxes that meet with a trigger.
  btBroadphasePairArray& cache = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  std::vector<Piece> overflowA, overflowB;
  for (int i = 0; i < cache.size(); ++i) {
    auto* a = static_cast<btCollisionObject*>(cache[i].m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(cache[i].m_pProxy1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) continue;
    Piece pa[8], pb[8];
    int na = Pieces(a, pa, 8, overflowA), nb = Pieces(b, pb, 8, overflowB);
    for (int i = 0; i < na; ++i) {
      const Piece& x = i < 8 ? pa[i] : overflowA[i - 8];
      for (int j = 0; j < nb; ++j) {
        const Piece& y = j < 8 ? pb[j] : overflowB[j - 8];
        if (!PiecesOverlap(x, y)) continue;
        PhysicsColliderRecord* r0 = Resolve(a, x.child);
        PhysicsColliderRecord* r1 = Resolve(b, y.child);
        if (r0 && r1 && r0 != r1) AddFound(r0, r1, true);
      }
    }
  }
}

namespace {

uint32_t HashPairKey(const PairKey& k) {
  uint64_t h = k.a * 0x9E3779B97F4A7C15ull;
  h ^= (k.b + (k.overlap ? 0x632BE59BD9B4E019ull : 0)) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<uint32_t>(h >> 32);
}

}  // namespace

int PhysicsWorld::Impl::FindPair(const PairKey& key) const {
  const size_t mask = pairSlots.size() - 1;
  for (size_t h = HashPairKey(key) & mask;; h = (h + 1) & mask) {
    const uint32_t slot = pairSlots[h];
    if (slot == 0) return -1;
    if (pairs[slot - 1].key == key) return static_cast<int>(slot - 1);
  }
}

void PhysicsWorld::Impl::IndexPair(size_t i) {
  const size_t mask = pairSlots.size() - 1;
  size_t h = HashPairKey(pairs[i].key) & mask;
  while (pairSlots[h] != 0) h = (h + 1) & mask;
  pairSlots[h] = static_cast<uint32_t>(i + 1);
}

void PhysicsWorld::Impl::IndexPairs(size_t room) {
  // At most half full, so that probes stay short.
  size_t size = 64;
  while (size < 2 * room) size *= 2;
  pairSlots.assign(size, 0);
  for (size_t i = 0; i < pairs.size(); ++i) IndexPair(i);
  pairSlotsStale = false;
}

void PhysicsWorld::Impl::MatchFoundPairs() {
  const size_t room = pairs.size() + found.size();
  if (pairSlotsStale || 2 * room > pairSlots.size()) IndexPairs(room);
  const size_t before = pairs.size();
  for (FoundPair& f : found) {
    int i = FindPair(f.key);
    if (i >= 0 && pairs[i].st.live) {
      pairs[i].st.seen = true;
      continue;
    }
    if (f.keepOnly) continue;
    if (i < 0) {
      pairs.push_back({f.key, {}});
      i = static_cast<int>(pairs.size() - 1);
      IndexPair(i);
    }
    // A new pair (or one ended meanwhile, begun afresh).
    PairState& st = pairs[i].st;
    st = PairState{};
    st.seen = true;
    st.ra = f.r0;
    st.rb = f.r1;
    ++st.ra->pairsInProgress;
    ++st.rb->pairsInProgress;
    st.a = f.r0->handle;
    st.b = f.r1->handle;
    ++livePairs;
  }
  if (pairs.size() > before) {
    auto byKey = [](const PairEntry& x, const PairEntry& y) { return x.key < y.key; };
    std::sort(pairs.begin() + before, pairs.end(), byKey);
    std::inplace_merge(pairs.begin(), pairs.begin() + before, pairs.end(), byKey);
    pairSlotsStale = true;
  }
}

void PhysicsWorld::Impl::RetireAndQueue(std::vector<PendingEvent>& events,
                                        std::vector<EndNotice>& ends) {
  size_t kept = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    PairState& st = pairs[i].st;
    const PairKey& key = pairs[i].key;
    if (!st.live) continue;
    if (!st.seen) {
      if (key.overlap && (st.sentA || st.sentB)) ends.push_back({st.a, st.b, st.sentA, st.sentB});
      --st.ra->pairsInProgress;
      --st.rb->pairsInProgress;
      --livePairs;
      continue;
    }
    if (kept != i) pairs[kept] = std::move(pairs[i]);
    const PairState& k = pairs[kept].st;
    if (key.overlap) {
      if (!k.announced) events.push_back({Event::kOverlapBegin, kept, k.a, k.b});
      events.push_back({Event::kOverlapStay, kept, k.a, k.b});
    } else if (!k.announced) {
      events.push_back({Event::kContact, kept, k.a, k.b});
    }
    pairs[kept].st.announced = true;
    ++kept;
  }
  if (kept != pairs.size()) {
    pairs.resize(kept);
    pairSlotsStale = true;
  }
}

void PhysicsWorld::Impl::EndPairsOf(PhysicsColliderRecord* r, std::vector<EndNotice>& ended) {
  for (size_t i = 0; r->pairsInProgress > 0 && i < pairs.size(); ++i) {
    PairState& st = pairs[i].st;
    if (!st.live || (st.ra != r && st.rb != r)) continue;
    if (pairs[i].key.overlap && (st.sentA || st.sentB))
      ended.push_back({st.a, st.b, st.sentA, st.sentB});
    --st.ra->pairsInProgress;
    --st.rb->pairsInProgress;
    --livePairs;
    st.live = false;
  }
}

void PhysicsWorld::Impl::Deliver(Event e, const Handle<Collider>& a, const Handle<Collider>& b,
                                 size_t pair) {
  ++delivering;
  bool begin = e == Event::kOverlapBegin || e == Event::kContact;
  for (int side = 0; side < 2; ++side) {
    // An earlier callback may have ended the pair.
    if (!pairs[pair].st.live) break;
    const Handle<Collider>& self = side == 0 ? a : b;
    const Handle<Collider>& other = side == 0 ? b : a;
    Collider* c = self.get();
    if (!c || !other) break;
    if (begin) (side == 0 ? pairs[pair].st.sentA : pairs[pair].st.sentB) = true;
    SendTo(c, other, e);
  }
  --delivering;
  if (delivering == 0) {
    while (!deferredEnds.empty()) {
      EndNotice n = deferredEnds.front();
      deferredEnds.erase(deferredEnds.begin());
      DeliverEnd(n);
    }
  }
}

void PhysicsWorld::Impl::DeliverEnd(const EndNotice& n) {
  if (delivering > 0) {
    deferredEnds.push_back(n);
    return;
  }
  ++delivering;
  if (Collider* ca = n.a.get(); ca && n.toA && n.b) SendTo(ca, n.b, Event::kOverlapEnd);
  if (Collider* cb = n.b.get(); cb && n.toB && n.a) SendTo(cb, n.a, Event::kOverlapEnd);
  --delivering;
  while (delivering == 0 && !deferredEnds.empty()) {
    EndNotice next = deferredEnds.front();
    deferredEnds.erase(deferredEnds.begin());
    DeliverEnd(next);
  }
}

void PhysicsWorld::Impl::SendTo(Collider* self, const Handle<Collider>& other, Event e) {
  uint32_t bit = e == Event::kContact ? kHookContact : kHookOverlap;
  GameObject* objects[2] = {&self->gameObject(), nullptr};
  if (Rigidbody* rb = self->record_ && self->record_->body ? self->record_->body->rb
                                                           : self->attachedRigidbody()) {
    if (&rb->gameObject() != objects[0]) objects[1] = &rb->gameObject();
  }
  // Most objects have a handful of components; the handles of those that
  // listen fit here.
  constexpr int kInline = 16;
  std::array<Handle<Component>, kInline> inlineTargets;
  std::vector<Handle<Component>> moreTargets;
  int count = 0;
  for (GameObject* obj : objects) {
    if (!obj) continue;
    // An object none of whose components listens needs no list of them.
    bool listens = false;
    for (const auto& c : obj->components()) listens = listens || (c->type().hooks & bit) != 0;
    if (!listens) continue;
    obj->ForEachComponent([&](Component* c) {
      if (!(c->type().hooks & bit)) return;
      if (count < kInline) {
        inlineTargets[count] = c;
      } else {
        moreTargets.emplace_back(c);
      }
      ++count;
    });
  }
  for (int i = 0; i < count; ++i) {
    Component* c = (i < kInline ? inlineTargets[i] : moreTargets[i - kInline]).get();
    Collider* o = other.get();
    if (!o) return;
    if (!c || !c->isActiveAndEnabled()) continue;
    switch (e) {
      case Event::kOverlapBegin:
        c->OnOverlapBegin(*o);
        break;
      case Event::kOverlapStay:
        c->OnOverlapStay(*o);
        break;
      case Event::kOverlapEnd:
        c->OnOverlapEnd(*o);
        break;
      case Event::kContact:
        c->OnContact(*o);
        break;
    }
  }
}

}  // namespace engine
