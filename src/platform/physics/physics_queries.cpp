// Ray casts and sphere overlaps against the world.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"

namespace engine {

// ---------------------------------------------------------------- queries --

namespace {

// Rays longer than this lose too much float precision to be useful.
constexpr float kMaxRayLength = 5000.0f;

// Masking the layer with 31 keeps the shift in range, since shifting a 32-bit value by 32 or more
// is undefined. Mask 5 (binary 101) accepts layers 0 and 2.
bool LayerInMask(int layer, uint32_t mask) {
  return (mask >> (layer & 31)) & 1u;
}

// Filtering has two stages: needsCollision drops whole objects before their shapes are tested, and
// addSingleResult judges the collider that was hit, because the children of one compound can
// differ in layer and trigger state.
struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(btVector3 from, btVector3 to, uint32_t mask, bool triggers, bool all)
      : from(from), to(to), mask(mask), triggers(triggers), all(all) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* info = PhysicsWorld::Impl::Info(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return info && info->collides;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // For a compound, Bullet passes the index of the child it hit in m_triangleIndex; without
    // shape info there is no child, hence -1.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    PhysicsColliderRecord* rec = PhysicsWorld::Impl::Resolve(r.m_collisionObject, child);
    // Returning the fraction unchanged leaves the ray at its present length, so a rejected
    // collider doesn't hide one behind it.
    if (!rec || !LayerInMask(rec->layer, mask) || (rec->trigger && !triggers))
      return m_closestHitFraction;
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A zero normal stays zero, as normalizing it would divide by zero.
    if (n.length2() > 0) n.normalize();
    hits.push_back({rec, r.m_hitFraction, n});
    m_collisionObject = r.m_collisionObject;
    // With `all` set the ray is never shortened, so farther colliders are still reported.
    // Otherwise each accepted hit cuts the ray there, and hits may hold several candidates by the
    // end.
    if (all) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
  struct Hit {
    PhysicsColliderRecord* rec;
    float fraction;
    btVector3 normal;
  };
  btVector3 from, to;
  uint32_t mask;
  bool triggers, all;
  std::vector<Hit> hits;
};

// dir must be a unit vector and length the one used to build the ray, since the fraction is
// relative to it: fraction 0.25 of a 20-unit ray gives distance 5.
RaycastHit MakeHit(const RayCallback::Hit& h, glm::vec3 origin, glm::vec3 dir, float length) {
  RaycastHit out;
  out.collider = h.rec->collider;
  out.gameObject = &h.rec->collider->gameObject();
  out.rigidbody = h.rec->body ? h.rec->body->rb : nullptr;
  out.distance = h.fraction * length;
  out.point = origin + dir * out.distance;
  out.normal = ToGlm(h.normal);
  return out;
}

}  // namespace

std::vector<RaycastHit> PhysicsWorld::Impl::RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                                       float maxDistance, uint32_t layerMask,
                                                       TriggerQuery triggers) {
  std::vector<RaycastHit> out;
  float len = glm::length(direction);
  // The negated comparisons reject NaN as well as a zero direction, which the division below could
  // not take.
  if (!(len > 1e-8f) || !(maxDistance > 0.0f)) return out;
  SyncForQuery();
  glm::vec3 dir = direction / len;
  // An infinite maxDistance is accepted and becomes 5000 here, which keeps the end point finite.
  float length = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCallback cb(from, to, layerMask, triggers == TriggerQuery::Collide, true);
  dynamics.rayTest(from, to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(),
            [](const RayCallback::Hit& a, const RayCallback::Hit& b) {
              // Hits at the same fraction are ordered by serial, so that ties don't depend on the
              // order in which Bullet visits objects.
              if (a.fraction != b.fraction) return a.fraction < b.fraction;
              return a.rec->serial < b.rec->serial;
            });
  for (auto& h : cb.hits) out.push_back(MakeHit(h, origin, dir, length));
  return out;
}

bool PhysicsWorld::Impl::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                 uint32_t layerMask, RaycastHit* hit, TriggerQuery triggers) {
  float len = glm::length(direction);
  if (!(len > 1e-8f) || !(maxDistance > 0.0f)) return false;
  SyncForQuery();
  glm::vec3 dir = direction / len;
  float length = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCallback cb(from, to, layerMask, triggers == TriggerQuery::Collide, false);
  dynamics.rayTest(from, to, cb);
  if (cb.hits.empty()) return false;
  // Candidates arrive in Bullet's traversal order, so the nearest is picked by fraction, not by
  // position in the list.
  auto best = std::min_element(
      cb.hits.begin(), cb.hits.end(),
      [](const RayCallback::Hit& a, const RayCallback::Hit& b) { return a.fraction < b.fraction; });
  // hit may be null when the caller only needs a yes or no; on a miss it is left untouched.
  if (hit) *hit = MakeHit(*best, origin, dir, length);
  return true;
}

namespace {

// Gathers a collider for each contact point, so the same one can appear several times;
// OverlapSphere removes the repeats and applies the layer and trigger filters.
struct SphereContacts : btCollisionWorld::ContactResultCallback {
  explicit SphereContacts(const btCollisionObject* self) : self(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* info = PhysicsWorld::Impl::Info(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return info && info->collides;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // A positive distance is a gap; up to 1e-4 still counts as touching.
    if (cp.getDistance() > 1e-4f) return 0;
    // The probe may come as either object of the pair, and the child index must be taken from the
    // same side as the other object.
    bool selfFirst = w0->getCollisionObject() == self;
    const btCollisionObject* other =
        selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    if (PhysicsColliderRecord* r = PhysicsWorld::Impl::Resolve(other, selfFirst ? i1 : i0))
      found.push_back(r);
    return 0;
  }
  const btCollisionObject* self;
  std::vector<PhysicsColliderRecord*> found;
};

}  // namespace

std::vector<Collider*> PhysicsWorld::Impl::OverlapSphere(glm::vec3 center, float radius,
                                                         uint32_t layerMask,
                                                         TriggerQuery triggers) {
  std::vector<Collider*> out;
  // Rejects negative and NaN radii. Zero passes and is raised to 1e-4 below, so it acts as a point
  // test.
  if (!(radius >= 0.0f)) return out;
  SyncForQuery();
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  SphereContacts cb(&probe);
  dynamics.contactTest(&probe, cb);
  // Sorting puts repeats side by side, which std::unique needs, and fixes the order of the result:
  // serials 7, 3, 7 become 3, 7.
  std::sort(cb.found.begin(), cb.found.end(),
            [](auto* a, auto* b) { return a->serial < b->serial; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  for (PhysicsColliderRecord* r : cb.found) {
    if (!LayerInMask(r->layer, layerMask)) continue;
    if (r->trigger && triggers == TriggerQuery::Ignore) continue;
    out.push_back(r->collider);
  }
  return out;
}

}  // namespace engine
