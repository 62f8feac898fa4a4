// The physics world's set-up, its lookups, its settings and the public calls
// that lead into it.
#include <algorithm>

#include "platform/physics/physics_internal.h"

namespace engine {

namespace {

// Trigger pairs are measured afresh each step (CollectOverlaps); Bullet's
// persistent manifolds keep stale points deep inside a volume.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // FindOverlaps makes the opposite choice on the same test, so a pair yields either contacts or
  // overlaps. Returning early builds no manifold, so FindContacts has nothing to read, while the
  // pair stays in the cache that FindOverlaps walks.
  if (!a->hasContactResponse() || !b->hasContactResponse()) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

// ------------------------------------------------------------------ set-up --

PhysicsWorld::Impl::Impl(World& w)
    : world(w),
      dispatcher(&config),
      dynamics(&dispatcher, &broadphase, &solver, &config),
      filter(ignore) {
  dynamics.setGravity(ToBt(gravity));
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  dispatcher.setNearCallback(NearCallback);
  // The dispatcher picks an algorithm by the ordered pair of shape types, so each mix is
  // registered in both orders. The swapped entry is told that the box comes first.
  boxSphere.m_swapped = true;
  dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
  boxCapsule.m_swapped = true;
  // Bullet's stock algorithm for this pair is the general convex one, which takes its shapes in
  // either order, so both entries can share it. It comes from the configuration, which the
  // registrations below do not change.
  capsuleBox.general = boxCapsule.general =
      config.getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
  // Static objects refresh their boxes only when moved.
  dynamics.setForceUpdateAllAabbs(false);
}

// Components can outlive the world, so their record_ pointers are cleared here. A null record_ is
// a state the rest of the code handles: FindBody passes over such a Rigidbody, and SendTo falls
// back to attachedRigidbody.
PhysicsWorld::Impl::~Impl() {
  for (auto& r : colliders) {
    RemoveObject(r.get());
    if (r->collider) r->collider->record_ = nullptr;
  }
  for (auto& b : bodies) {
    // Bodies must leave the dynamics world while both still exist; the members are destroyed only
    // after this destructor body has run.
    if (b->inWorld) dynamics.removeRigidBody(b->body.get());
    b->inWorld = false;
    if (b->rb) b->rb->record_ = nullptr;
  }
}

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
// Defaulted here rather than in the class because deleting impl_ needs the complete Impl type.
PhysicsWorld::~PhysicsWorld() = default;

// ----------------------------------------------------------------- lookups --

PhysicsColliderRecord* PhysicsWorld::Impl::Resolve(const btCollisionObject* o, int childIndex) {
  PhysicsObjectInfo* info = Info(o);
  if (!info) return nullptr;
  if (info->kind == PhysicsObjectInfo::kColliderObject)
    return static_cast<PhysicsColliderRecord*>(info);
  auto* b = static_cast<PhysicsBodyRecord*>(info);
  if (b->parts.empty()) return nullptr;
  // Parts are looked up by compound child index, so their order must match the children's. With
  // three parts, index 1 gives parts[1], while -1 (a shape that is not a compound) or 3 falls back
  // to parts[0].
  if (childIndex < 0 || childIndex >= static_cast<int>(b->parts.size())) return b->parts[0];
  return b->parts[childIndex];
}

PhysicsBodyRecord* PhysicsWorld::Impl::FindBody(Collider* c) const {
  for (const Transform* t = &c->transform(); t; t = t->parent()) {
    // The nearest Rigidbody wins, starting with the collider's own object. One without a record is
    // passed over and the climb goes on, so the result may be a farther ancestor, or null at the
    // root.
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->record_) return rb->record_;
  }
  return nullptr;
}

// Reads the game's transform, not Bullet's pose. Scale is left out, as a btTransform here carries
// only rotation and position.
btTransform PhysicsWorld::Impl::BodyWorldPose(const PhysicsBodyRecord* b) {
  const Transform& t = b->rb->transform();
  return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

btTransform PhysicsWorld::Impl::ColliderWorldPose(PhysicsColliderRecord* r) const {
  const Transform& t = r->collider->transform();
  // The centre goes through the object's full transform, so a mover's centre still turns with its
  // object even though its shape does not.
  glm::vec3 c = t.TransformPoint(r->collider->center);
  // The character stays upright whatever its object's rotation.
  glm::quat q = r->isMover ? glm::quat(1, 0, 0, 0) : t.rotation();
  return btTransform(ToBt(q), ToBt(c));
}

// --------------------------------------------------------------- settings --

void PhysicsWorld::Impl::SetIgnore(int a, int b, bool on) {
  // Each row of the matrix is a 32-bit mask, so only layers 0 to 31 exist; a larger shift would be
  // undefined. Other values are ignored without notice.
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  // An unchanged setting stops here and so avoids refiltering every pair.
  if (Ignored(a, b) == on) return;
  if (on) {
    // Both halves are written because the overlap filter tests only one, and proxies may come in
    // either order. Ignoring 3 and 5 sets bit 5 in row 3 and bit 3 in row 5.
    ignore[a] |= 1u << b;
    ignore[b] |= 1u << a;
  } else {
    ignore[a] &= ~(1u << b);
    ignore[b] &= ~(1u << a);
  }
  // Existing pairs were filtered under the old matrix.
  refilterAll = true;
  // Forgets the frame noted by SyncTransforms, so that frame no longer counts as synced.
  lastQuerySyncFrame = -1;
}

void PhysicsWorld::Impl::SetGravity(glm::vec3 g) {
  gravity = g;
  dynamics.setGravity(ToBt(g));
  // This must follow the world's setGravity, which also writes the new value into the active
  // bodies it holds and would undo the zero set here.
  for (auto& b : bodies)
    if (!b->useGravity) b->body->setGravity(btVector3(0, 0, 0));
}

// ------------------------------------------------------- PhysicsWorld API --

void PhysicsWorld::OnFixedStep(float dt) {
  // Component callbacks run inside this call, since Step delivers its events before it returns.
  impl_->Step(dt);
}

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                           uint32_t layerMask, RaycastHit* hit, TriggerQuery triggers) {
  return impl_->Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}
std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                                 float maxDistance, uint32_t layerMask,
                                                 TriggerQuery triggers) {
  return impl_->RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}
std::vector<Collider*> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius,
                                                   uint32_t layerMask, TriggerQuery triggers) {
  return impl_->OverlapSphere(center, radius, layerMask, triggers);
}
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  impl_->SetIgnore(a, b, ignore);
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  // Out-of-range layers read as not ignored, which agrees with SetIgnore refusing to store them.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return impl_->Ignored(a, b);
}
glm::vec3 PhysicsWorld::gravity() const {
  return impl_->gravity;
}
void PhysicsWorld::SetGravity(glm::vec3 g) {
  impl_->SetGravity(g);
}
void PhysicsWorld::SyncTransforms() {
  // Syncs even if this frame was synced before, so transforms moved since then are picked up; the
  // frame is noted only afterwards.
  impl_->Sync();
  impl_->lastQuerySyncFrame = impl_->world.time().frameCount;
}
size_t PhysicsWorld::colliderCount() const {
  return impl_->colliders.size();
}
size_t PhysicsWorld::bodyCount() const {
  // Counts records, so parked bodies and bodies outside the dynamics world are included.
  return impl_->bodies.size();
}
size_t PhysicsWorld::overlapPairCount() const {
  // Solid contacts count here as well as overlaps. The size of pairs would not do, because pairs
  // ended by EndPairsOf stay in the list until the next RetireAndQueue.
  return impl_->livePairs;
}

// ------------------------------------------------------------ Physics API --

namespace {
// Looked up on each call, so the static Physics functions follow whichever world is current.
PhysicsWorld& Current() {
  return World::Current().System<PhysicsWorld>();
}
}  // namespace

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                      RaycastHit* hit, TriggerQuery triggers) {
  return Current().Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}
// Differs from the overload above only in taking hit before the distance and mask; the call below
// restores the usual order.
bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit* hit, float maxDistance,
                      uint32_t layerMask, TriggerQuery triggers) {
  return Current().Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}
std::vector<RaycastHit> Physics::RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance, uint32_t layerMask,
                                            TriggerQuery triggers) {
  return Current().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}
std::vector<Collider*> Physics::OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask,
                                              TriggerQuery triggers) {
  return Current().OverlapSphere(center, radius, layerMask, triggers);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  Current().IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  return Current().GetIgnoreLayerCollision(a, b);
}
glm::vec3 Physics::gravity() {
  return Current().gravity();
}
void Physics::SetGravity(glm::vec3 g) {
  Current().SetGravity(g);
}
void Physics::SyncTransforms() {
  Current().SyncTransforms();
}

}  // namespace engine
