#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"
#include "platform/profile/profile.h"

namespace engine {

namespace {

// Solid pairs closer than this begin a contact; once begun, a contact lasts
// while Bullet keeps any point of the pair, so resting bodies do not flicker.
constexpr float kContactBeginDistance = 0.005f;
// Rays longer than this lose too much float precision to be useful.
constexpr float kMaxRayLength = 5000.0f;

float DampingFromDrag(float drag, float dt) {
  // Bullet scales velocity by (1 - d)^dt each step; drag asks for 1 / (1 + drag dt).
  if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
  float d = 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
  return std::clamp(d, 0.0f, 1.0f);
}

bool SamePose(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
  btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return std::abs(std::abs(qa.dot(qb)) - 1.0f) < 1e-6f;
}

// Trigger pairs are measured afresh each step (CollectOverlaps); Bullet's
// persistent manifolds keep stale points deep inside a volume.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!a->hasContactResponse() || !b->hasContactResponse()) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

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

// Whether two convex pieces overlap, exactly touching excluded. GJK on the
// shapes' cores, then their margins; no penetration depth is needed.
bool PiecesOverlap(const Piece& a, const Piece& b) {
  btVector3 lo0, hi0, lo1, hi1;
  a.shape->getAabb(a.pose, lo0, hi0);
  b.shape->getAabb(b.pose, lo1, hi1);
  if (!TestAabbAgainstAabb2(lo0, hi0, lo1, hi1)) return false;
  btGjkEpaSolver2::sResults res;
  btVector3 guess = b.pose.getOrigin() - a.pose.getOrigin();
  if (guess.length2() < 1e-12f) guess = btVector3(1, 0, 0);
  if (btGjkEpaSolver2::Distance(a.shape, a.pose, b.shape, b.pose, guess, res)) {
    float gap = res.distance - a.shape->getMargin() - b.shape->getMargin();
    return gap < -1e-4f;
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

// ------------------------------------------------------------------ set-up --

PhysicsWorld::Impl::Impl(World& w)
    : world(w),
      dispatcher(&config),
      dynamics(&dispatcher, &broadphase, &solver, &config),
      filter(ignore) {
  dynamics.setGravity(ToBt(gravity));
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  dispatcher.setNearCallback(NearCallback);
  // Static objects refresh their boxes only when moved.
  dynamics.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  for (auto& r : colliders) {
    RemoveObject(r.get());
    if (r->collider) r->collider->record_ = nullptr;
  }
  for (auto& b : bodies) {
    if (b->inWorld) dynamics.removeRigidBody(b->body.get());
    b->inWorld = false;
    if (b->rb) b->rb->record_ = nullptr;
  }
}

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

// ----------------------------------------------------------------- lookups --

PhysicsColliderRecord* PhysicsWorld::Impl::Resolve(const btCollisionObject* o, int childIndex) {
  PhysicsObjectInfo* info = Info(o);
  if (!info) return nullptr;
  if (info->kind == PhysicsObjectInfo::kColliderObject)
    return static_cast<PhysicsColliderRecord*>(info);
  auto* b = static_cast<PhysicsBodyRecord*>(info);
  if (b->parts.empty()) return nullptr;
  if (childIndex < 0 || childIndex >= static_cast<int>(b->parts.size())) return b->parts[0];
  return b->parts[childIndex];
}

PhysicsBodyRecord* PhysicsWorld::Impl::FindBody(Collider* c) const {
  for (const Transform* t = &c->transform(); t; t = t->parent()) {
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->record_) return rb->record_;
  }
  return nullptr;
}

btTransform PhysicsWorld::Impl::BodyWorldPose(const PhysicsBodyRecord* b) {
  const Transform& t = b->rb->transform();
  return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

btTransform PhysicsWorld::Impl::ColliderWorldPose(PhysicsColliderRecord* r) const {
  const Transform& t = r->collider->transform();
  glm::vec3 c = t.TransformPoint(r->collider->center);
  // The character stays upright whatever its object's rotation.
  glm::quat q = r->isMover ? glm::quat(1, 0, 0, 0) : t.rotation();
  return btTransform(ToBt(q), ToBt(c));
}

// ------------------------------------------------------------------ shapes --

namespace {

PhysicsColliderRecord::ShapeKind KindOf(Collider* c) {
  if (dynamic_cast<BoxCollider*>(c)) return PhysicsColliderRecord::kBox;
  if (dynamic_cast<SphereCollider*>(c)) return PhysicsColliderRecord::kSphere;
  if (dynamic_cast<CapsuleCollider*>(c)) return PhysicsColliderRecord::kCapsule;
  if (dynamic_cast<CharacterMover*>(c)) return PhysicsColliderRecord::kMover;
  return PhysicsColliderRecord::kNoShape;
}

std::unique_ptr<btCollisionShape> Capsule(float radius, float height, int axis) {
  radius = std::max(radius, 1e-3f);
  float cylinder = std::max(height - 2.0f * radius, 0.0f);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
  return std::make_unique<btCapsuleShape>(radius, cylinder);
}

}  // namespace

std::array<float, 7> PhysicsWorld::Impl::ShapeParams(const PhysicsColliderRecord* r) {
  const Collider* c = r->collider;
  std::array<float, 7> p{c->center.x, c->center.y, c->center.z, 0, 0, 0, 0};
  switch (r->shapeKind) {
    case PhysicsColliderRecord::kBox: {
      auto* b = static_cast<const BoxCollider*>(c);
      p[3] = b->size.x, p[4] = b->size.y, p[5] = b->size.z;
      break;
    }
    case PhysicsColliderRecord::kSphere:
      p[3] = static_cast<const SphereCollider*>(c)->radius;
      break;
    case PhysicsColliderRecord::kCapsule: {
      auto* k = static_cast<const CapsuleCollider*>(c);
      p[3] = k->radius, p[4] = k->height, p[5] = static_cast<float>(k->direction);
      break;
    }
    case PhysicsColliderRecord::kMover: {
      auto* m = static_cast<const CharacterMover*>(c);
      p[3] = m->radius, p[4] = m->height;
      break;
    }
    case PhysicsColliderRecord::kNoShape:
      break;
  }
  return p;
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::BuildShape(PhysicsColliderRecord* r) {
  Collider* c = r->collider;
  if (r->shapeKind == PhysicsColliderRecord::kNoShape) r->shapeKind = KindOf(c);
  r->shapeParams = ShapeParams(r);
  r->isMover = r->shapeKind == PhysicsColliderRecord::kMover;
  glm::vec3 s = glm::abs(c->transform().lossyScale());
  r->appliedScale = c->transform().lossyScale();
  switch (r->shapeKind) {
    case PhysicsColliderRecord::kBox: {
      auto* box = static_cast<BoxCollider*>(c);
      glm::vec3 half = glm::max(glm::abs(box->size) * s * 0.5f, glm::vec3(1e-3f));
      auto shape = std::make_unique<btBoxShape>(ToBt(half));
      // The default margin would hollow out thin boxes.
      float minHalf = std::min(half.x, std::min(half.y, half.z));
      shape->setMargin(std::min(0.04f, 0.2f * minHalf));
      return shape;
    }
    case PhysicsColliderRecord::kSphere: {
      float k = std::max(s.x, std::max(s.y, s.z));
      float radius = std::abs(static_cast<SphereCollider*>(c)->radius) * k;
      return std::make_unique<btSphereShape>(std::max(radius, 1e-3f));
    }
    case PhysicsColliderRecord::kCapsule: {
      auto* cap = static_cast<CapsuleCollider*>(c);
      int axis = std::clamp(cap->direction, 0, 2);
      float along = s[axis];
      float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      return Capsule(std::abs(cap->radius) * across, std::abs(cap->height) * along, axis);
    }
    case PhysicsColliderRecord::kMover: {
      auto* m = static_cast<CharacterMover*>(c);
      return Capsule(std::abs(m->radius) * std::max(s.x, s.z), std::abs(m->height) * s.y, 1);
    }
    case PhysicsColliderRecord::kNoShape:
      break;
  }
  return nullptr;
}

// ------------------------------------------------------------- placement --

void PhysicsWorld::Impl::AddObject(PhysicsColliderRecord* r) {
  if (!r->object) return;
  if (r->objectIsRigid) {
    dynamics.addRigidBody(static_cast<btRigidBody*>(r->object.get()));
  } else {
    dynamics.addCollisionObject(r->object.get());
  }
}

void PhysicsWorld::Impl::RemoveObject(PhysicsColliderRecord* r) {
  if (!r->object) return;
  if (r->objectIsRigid) {
    dynamics.removeRigidBody(static_cast<btRigidBody*>(r->object.get()));
  } else {
    dynamics.removeCollisionObject(r->object.get());
  }
}

void PhysicsWorld::Impl::WakeTouching(const btCollisionObject* o) {
  if (PhysicsObjectInfo* info = Info(o); info && info->manifolds == 0) return;
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* other = nullptr;
    if (m->getBody0() == o) other = m->getBody1();
    if (m->getBody1() == o) other = m->getBody0();
    if (other) const_cast<btCollisionObject*>(other)->activate();
  }
}

void PhysicsWorld::Impl::SetTriggerFlag(PhysicsColliderRecord* r, bool trigger) {
  r->trigger = trigger;
  btCollisionObject* o = r->object.get();
  if (!o) return;
  int flags = o->getCollisionFlags();
  o->setCollisionFlags(trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                               : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // Static objects sleep so that sleeping bodies resting on them cost nothing.
  o->forceActivationState(r->objectIsRigid ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  // Contact state built up as a solid is no use to a trigger, and back.
  if (r->manifolds == 0) return;
  if (btBroadphaseProxy* proxy = o->getBroadphaseHandle())
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
}

void PhysicsWorld::Impl::SetStandalonePose(PhysicsColliderRecord* r, bool teleport) {
  btCollisionObject* o = r->object.get();
  if (!o) return;
  btTransform pose = ColliderWorldPose(r);
  o->setWorldTransform(pose);
  if (teleport) o->setInterpolationWorldTransform(pose);
  if (o->getBroadphaseHandle()) dynamics.updateSingleAabb(o);
  const Transform& t = r->collider->transform();
  r->centerOffset = ToGlm(pose.getOrigin()) - t.position();
}

void PhysicsWorld::Impl::Unplace(PhysicsColliderRecord* r, bool rebuildBody) {
  if (r->inCompound && r->body) {
    auto& parts = r->body->parts;
    parts.erase(std::remove(parts.begin(), parts.end(), r), parts.end());
    r->inCompound = false;
    if (rebuildBody) RebuildBody(r->body);
  }
  if (r->object) {
    WakeTouching(r->object.get());
    RemoveObject(r);
    r->object.reset();
  }
  r->body = nullptr;
}

void PhysicsWorld::Impl::Place(PhysicsColliderRecord* r, bool rebuildBody) {
  // The old shape may sit in a compound until that is rebuilt.
  if (r->shape) retired.push_back(std::move(r->shape));
  PhysicsBodyRecord* oldBody = r->inCompound ? r->body : nullptr;
  Unplace(r, false);

  Collider* c = r->collider;
  r->shape = BuildShape(r);
  r->layer = c->gameObject().layer;
  r->appliedVersion = c->transform().version();
  bool trigger = c->isTrigger && !r->isMover;
  r->trigger = trigger;
  r->collides = r->shape != nullptr;
  PhysicsBodyRecord* body = FindBody(c);
  r->body = body;
  r->hasBody = body != nullptr || r->isMover;
  r->group = body ? static_cast<const void*>(body) : static_cast<const void*>(r);
  r->objectIsRigid = false;

  if (body && !body->proxy && !trigger && !r->isMover && r->shape) {
    r->inCompound = true;
    body->parts.push_back(r);
    btTransform pose = ColliderWorldPose(r);
    r->localPose = BodyWorldPose(body).inverse() * pose;
    r->centerOffset = ToGlm(pose.getOrigin()) - c->transform().position();
  } else if (r->shape) {
    r->objectIsRigid = r->hasBody;
    if (r->objectIsRigid) {
      btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, r->shape.get());
      auto rigid = std::make_unique<btRigidBody>(info);
      rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      r->object = std::move(rigid);
    } else {
      r->object = std::make_unique<btCollisionObject>();
      r->object->setCollisionShape(r->shape.get());
    }
    r->object->setUserPointer(static_cast<PhysicsObjectInfo*>(r));
    SetTriggerFlag(r, trigger);
    SetStandalonePose(r, true);
    AddObject(r);
  }
  if (rebuildBody) {
    PhysicsBodyRecord* newBody = r->inCompound ? r->body : nullptr;
    if (oldBody && oldBody != newBody) RebuildBody(oldBody);
    if (newBody) RebuildBody(newBody);
  }
}

void PhysicsWorld::Impl::MakeProxy(PhysicsBodyRecord* b) {
  if (b->proxy) return;
  b->proxy = true;
  std::vector<PhysicsColliderRecord*> parts = b->parts;
  for (PhysicsColliderRecord* p : parts) Place(p, false);
  RebuildBody(b);
}

void PhysicsWorld::Impl::RebuildBody(PhysicsBodyRecord* b) {
  btRigidBody* body = b->body.get();
  if (b->inWorld) {
    WakeTouching(body);
    dynamics.removeRigidBody(body);
    b->inWorld = false;
  }
  b->parked = false;
  b->layer = b->rb->gameObject().layer;
  b->collides = !b->parts.empty();
  if (b->proxy) {
    body->setCollisionShape(&b->empty);
    b->compound.reset();
    return;
  }
  btTransform bodyPose = BodyWorldPose(b);
  for (PhysicsColliderRecord* p : b->parts)
    p->localPose = bodyPose.inverse() * ColliderWorldPose(p);
  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* shape = &b->empty;
  if (b->parts.size() == 1 && SamePose(b->parts[0]->localPose, btTransform::getIdentity())) {
    shape = b->parts[0]->shape.get();
  } else if (!b->parts.empty()) {
    compound = std::make_unique<btCompoundShape>(b->parts.size() > 8);
    for (PhysicsColliderRecord* p : b->parts) compound->addChildShape(p->localPose, p->shape.get());
    shape = compound.get();
  }
  body->setCollisionShape(shape);
  b->compound = std::move(compound);
  ApplyBodySettings(b);
  if (b->rb->transform().version() != b->appliedVersion) {
    body->setWorldTransform(bodyPose);
    body->setInterpolationWorldTransform(bodyPose);
    b->appliedVersion = b->rb->transform().version();
  }
  if (b->kinematic && b->parts.empty()) {
    // Without shapes it touches nothing and no query finds it, so it stays out
    // of Bullet's world (most are items carried in backpacks): the broadphase
    // then neither re-sorts nor walks it each step.
    b->parked = true;
    return;
  }
  dynamics.addRigidBody(body);
  b->inWorld = true;
  if (!b->kinematic) body->activate(true);
}

void PhysicsWorld::Impl::ApplyBodySettings(PhysicsBodyRecord* b) {
  Rigidbody* rb = b->rb;
  btRigidBody* body = b->body.get();
  b->kinematic = rb->isKinematic;
  b->useGravity = rb->useGravity;
  b->mass = rb->mass;
  b->drag = rb->drag;
  b->angularDrag = rb->angularDrag;
  b->freezeRotation = rb->freezeRotation;
  int flags = body->getCollisionFlags();
  if (b->kinematic) {
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setMassProps(0.0f, btVector3(0, 0, 0));
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(
        flags & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    float mass = std::max(b->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (b->parts.empty()) {
      inertia = btVector3(mass, mass, mass) * 0.4f * 0.25f;  // a small ball
    } else {
      body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    }
    body->setMassProps(mass, inertia);
    body->updateInertiaTensor();
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
  }
  if (b->useGravity) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(ToBt(gravity));
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  float dt = world.time().fixedDeltaTime;
  body->setDamping(DampingFromDrag(b->drag, dt), DampingFromDrag(b->angularDrag, dt));
  body->setAngularFactor(b->freezeRotation ? 0.0f : 1.0f);
}

// ------------------------------------------------------------ registration --

void PhysicsWorld::Impl::RegisterBody(Rigidbody* rb) {
  if (rb->record_) return;
  auto rec = std::make_unique<PhysicsBodyRecord>();
  PhysicsBodyRecord* b = rec.get();
  b->kind = PhysicsObjectInfo::kBodyObject;
  b->impl = this;
  b->rb = rb;
  b->handle = rb;
  b->hasBody = true;
  b->group = b;
  b->index = bodies.size();
  b->proxy = rb->GetComponent<CharacterMover>() != nullptr;
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &b->empty);
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(static_cast<PhysicsObjectInfo*>(b));
  btTransform pose = BodyWorldPose(b);
  b->body->setWorldTransform(pose);
  b->body->setInterpolationWorldTransform(pose);
  b->appliedVersion = rb->transform().version();
  bodies.push_back(std::move(rec));
  rb->record_ = b;
  // Colliders below now belong to this body (or keep a nearer one).
  std::vector<PhysicsBodyRecord*> touched;
  for (Collider* c : rb->gameObject().GetComponentsInChildren<Collider>(true)) {
    PhysicsColliderRecord* r = c->record_;
    if (!r) continue;
    if (r->inCompound && r->body) touched.push_back(r->body);
    Place(r, false);
  }
  for (PhysicsBodyRecord* t : touched)
    if (t != b) RebuildBody(t);
  RebuildBody(b);
  retired.clear();
}

void PhysicsWorld::Impl::UnregisterBody(Rigidbody* rb) {
  PhysicsBodyRecord* b = rb->record_;
  if (!b) return;
  if (b->inWorld) {
    WakeTouching(b->body.get());
    dynamics.removeRigidBody(b->body.get());
    b->inWorld = false;
  }
  std::vector<PhysicsColliderRecord*> members;
  for (auto& r : colliders)
    if (r->body == b) members.push_back(r.get());
  b->parts.clear();
  for (PhysicsColliderRecord* r : members) {
    r->inCompound = false;
    r->body = nullptr;
  }
  rb->record_ = nullptr;
  size_t i = b->index;
  std::swap(bodies[i], bodies.back());
  bodies[i]->index = i;
  // Members fall to an outer body or become static; the record goes last
  // because their old shapes may still sit in its compound.
  std::unique_ptr<PhysicsBodyRecord> dead = std::move(bodies.back());
  bodies.pop_back();
  std::vector<PhysicsBodyRecord*> touched;
  for (PhysicsColliderRecord* r : members) {
    Place(r, false);
    if (r->inCompound && r->body) touched.push_back(r->body);
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (PhysicsBodyRecord* t : touched) RebuildBody(t);
  dead.reset();
  retired.clear();
}

void PhysicsWorld::Impl::RegisterCollider(Collider* c) {
  if (c->record_) return;
  auto rec = std::make_unique<PhysicsColliderRecord>();
  PhysicsColliderRecord* r = rec.get();
  r->kind = PhysicsObjectInfo::kColliderObject;
  r->impl = this;
  r->collider = c;
  r->handle = c;
  r->serial = nextSerial++;
  r->index = colliders.size();
  r->isMover = dynamic_cast<CharacterMover*>(c) != nullptr;
  colliders.push_back(std::move(rec));
  c->record_ = r;
  Place(r);
  if (r->isMover) {
    // A body on the character's object stops simulating by itself.
    if (auto* rb = c->GetComponent<Rigidbody>(); rb && rb->record_) MakeProxy(rb->record_);
  }
  retired.clear();
}

void PhysicsWorld::Impl::UnregisterCollider(Collider* c) {
  PhysicsColliderRecord* r = c->record_;
  if (!r) return;
  // Overlaps in progress end now, while both sides still exist.
  std::vector<EndNotice> ended;
  for (auto it = pairs.begin(); r->pairsInProgress > 0 && it != pairs.end();) {
    PairState& st = it->second;
    if (st.ra == r || st.rb == r) {
      if (it->first.overlap && (st.sentA || st.sentB))
        ended.push_back({st.a, st.b, st.sentA, st.sentB});
      --st.ra->pairsInProgress;
      --st.rb->pairsInProgress;
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  PhysicsBodyRecord* body = r->inCompound ? r->body : nullptr;
  Unplace(r, false);
  if (body) RebuildBody(body);
  c->record_ = nullptr;
  size_t i = r->index;
  std::swap(colliders[i], colliders.back());
  colliders[i]->index = i;
  colliders.pop_back();
  retired.clear();
  for (EndNotice& n : ended) DeliverEnd(n);
}

// -------------------------------------------------------------- refreshing --

void PhysicsWorld::Impl::RefreshBody(PhysicsBodyRecord* b) {
  Rigidbody* rb = b->rb;
  if (b->proxy) return;
  if (rb->isKinematic != b->kinematic) {
    RebuildBody(b);
    return;
  }
  if (rb->useGravity != b->useGravity || rb->mass != b->mass || rb->drag != b->drag ||
      rb->angularDrag != b->angularDrag || rb->freezeRotation != b->freezeRotation) {
    ApplyBodySettings(b);
  }
}

void PhysicsWorld::Impl::RefreshCollider(PhysicsColliderRecord* r) {
  Collider* c = r->collider;
  bool trigger = c->isTrigger && !r->isMover;
  if (trigger != r->trigger) {
    if (r->object && (!r->body || r->body->proxy || trigger)) {
      // Standalone before and after: flip the flag in place.
      WakeTouching(r->object.get());
      SetTriggerFlag(r, trigger);
    } else {
      Place(r);
    }
  }
  if (c->gameObject().layer != r->layer) Place(r);
}

void PhysicsWorld::Impl::Sync() {
  if (refilterAll) {
    refilterAll = false;
    for (auto& r : colliders)
      if (!r->inCompound) Place(r.get());
    for (auto& b : bodies) RebuildBody(b.get());
  }
  for (size_t i = 0; i < bodies.size(); ++i) {
    PhysicsBodyRecord* b = bodies[i].get();
    if (b->proxy) continue;
    RefreshBody(b);
    if (b->rb->gameObject().layer != b->layer) RebuildBody(b);
    btRigidBody* body = b->body.get();
    const Transform& t = b->rb->transform();
    if (t.version() != b->appliedVersion) {
      // Moved by game code: a teleport that keeps the velocity.
      btTransform pose = BodyWorldPose(b);
      body->setWorldTransform(pose);
      body->setInterpolationWorldTransform(pose);
      b->appliedVersion = t.version();
      if (b->inWorld) dynamics.updateSingleAabb(body);
      if (!b->kinematic) body->activate(true);
    }
    if (b->hasMovePosition || b->hasMoveRotation) {
      btTransform pose = body->getWorldTransform();
      if (b->hasMovePosition) pose.setOrigin(ToBt(b->movePosition));
      if (b->hasMoveRotation) pose.setRotation(ToBt(glm::normalize(b->moveRotation)));
      b->hasMovePosition = b->hasMoveRotation = false;
      body->setWorldTransform(pose);
      // A kinematic body keeps its old interpolation pose, so the step sees
      // the move as a velocity and pushes what it meets.
      if (!b->kinematic) body->setInterpolationWorldTransform(pose);
      if (b->inWorld) dynamics.updateSingleAabb(body);
      body->activate(true);
      b->rb->transform().SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
      b->appliedVersion = b->rb->transform().version();
    }
  }
  for (size_t i = 0; i < colliders.size(); ++i) {
    PhysicsColliderRecord* r = colliders[i].get();
    RefreshCollider(r);
    const Transform& t = r->collider->transform();
    bool reshaped = ShapeParams(r) != r->shapeParams;
    if (t.version() == r->appliedVersion && !reshaped) continue;
    r->appliedVersion = t.version();
    if (reshaped || !SameVec(t.lossyScale(), r->appliedScale)) {
      PhysicsBodyRecord* body = r->inCompound ? r->body : nullptr;
      Place(r);
      if (body && !r->inCompound) RebuildBody(body);
      continue;
    }
    if (r->inCompound) {
      btTransform local = BodyWorldPose(r->body).inverse() * ColliderWorldPose(r);
      if (!SamePose(local, r->localPose)) RebuildBody(r->body);
    } else if (r->object) {
      if (!r->objectIsRigid && !r->trigger) WakeTouching(r->object.get());
      SetStandalonePose(r, true);
    }
  }
  retired.clear();
}

void PhysicsWorld::Impl::SyncForQuery() {
  int64_t frame = world.time().frameCount;
  if (frame == lastQuerySyncFrame) return;
  lastQuerySyncFrame = frame;
  Sync();
}

// ------------------------------------------------------------------ step --

void PhysicsWorld::Impl::Step(float dt) {
  {
    QUARRY_PROFILE("frame/fixed/PhysicsWorld/sync");
    Sync();
  }
  {
    QUARRY_PROFILE("frame/fixed/PhysicsWorld/simulate");
    // What the step does for the kinematic bodies in the world: their
    // velocity from the last move.
    if (dt > 0)
      for (auto& b : bodies)
        if (b->parked) b->body->saveKinematicState(dt);
    dynamics.stepSimulation(dt, 0);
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
  for (auto& [key, st] : pairs) st.seen = false;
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
    if (pairs.find(p.key) == pairs.end()) continue;  // ended by an earlier callback
    Deliver(p.event, p.a, p.b, &p.key);
  }
}

void PhysicsWorld::Impl::AddFound(PhysicsColliderRecord* r0, PhysicsColliderRecord* r1,
                                  bool overlap) {
  if (r0->serial > r1->serial) std::swap(r0, r1);
  found.push_back({PairKey{r0->serial, r1->serial, overlap}, r0, r1});
}

void PhysicsWorld::Impl::FindContacts() {
  // Solid contacts, from the manifolds the step has built.
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      PhysicsColliderRecord* r0 = Resolve(m->getBody0(), pt.m_index0);
      PhysicsColliderRecord* r1 = Resolve(m->getBody1(), pt.m_index1);
      if (!r0 || !r1 || r0 == r1 || r0->trigger || r1->trigger) continue;
      if (!r0->hasBody && !r1->hasBody) continue;
      if (pt.getDistance() > kContactBeginDistance) {
        // Far enough only to keep a contact that has begun.
        auto it = pairs.find(
            PairKey{std::min(r0->serial, r1->serial), std::max(r0->serial, r1->serial), false});
        if (it != pairs.end()) it->second.seen = true;
        continue;
      }
      AddFound(r0, r1, false);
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

void PhysicsWorld::Impl::MatchFoundPairs() {
  for (FoundPair& f : found) {
    auto [it, fresh] = pairs.try_emplace(f.key);
    PairState& st = it->second;
    if (st.seen && !fresh) continue;
    st.seen = true;
    if (fresh) {
      st.ra = f.r0;
      st.rb = f.r1;
      ++st.ra->pairsInProgress;
      ++st.rb->pairsInProgress;
      st.a = f.r0->handle;
      st.b = f.r1->handle;
    }
  }
}

void PhysicsWorld::Impl::RetireAndQueue(std::vector<PendingEvent>& events,
                                        std::vector<EndNotice>& ends) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    PairState& st = it->second;
    const PairKey& key = it->first;
    if (!st.seen) {
      if (key.overlap && (st.sentA || st.sentB)) ends.push_back({st.a, st.b, st.sentA, st.sentB});
      --st.ra->pairsInProgress;
      --st.rb->pairsInProgress;
      it = pairs.erase(it);
      continue;
    }
    if (key.overlap) {
      if (!st.announced) events.push_back({Event::kOverlapBegin, key, st.a, st.b});
      events.push_back({Event::kOverlapStay, key, st.a, st.b});
    } else if (!st.announced) {
      events.push_back({Event::kContact, key, st.a, st.b});
    }
    st.announced = true;
    ++it;
  }
}

void PhysicsWorld::Impl::Deliver(Event e, const Handle<Collider>& a, const Handle<Collider>& b,
                                 const PairKey* key) {
  ++delivering;
  bool begin = e == Event::kOverlapBegin || e == Event::kContact;
  for (int side = 0; side < 2; ++side) {
    auto it = pairs.find(*key);
    // An earlier callback may have ended the pair.
    if (it == pairs.end()) break;
    const Handle<Collider>& self = side == 0 ? a : b;
    const Handle<Collider>& other = side == 0 ? b : a;
    Collider* c = self.get();
    if (!c || !other) break;
    if (begin) (side == 0 ? it->second.sentA : it->second.sentB) = true;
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
  std::vector<Handle<Component>> targets;
  for (GameObject* obj : objects) {
    if (!obj) continue;
    for (Component* c : obj->GetComponents<Component>())
      if (c->type().hooks & bit) targets.emplace_back(c);
  }
  for (auto& h : targets) {
    Component* c = h.get();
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

// ---------------------------------------------------------------- queries --

namespace {

bool LayerInMask(int layer, uint32_t mask) {
  return (mask >> (layer & 31)) & 1u;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(btVector3 from, btVector3 to, uint32_t mask, bool triggers, bool all)
      : from(from), to(to), mask(mask), triggers(triggers), all(all) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* info = PhysicsWorld::Impl::Info(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return info && info->collides;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    PhysicsColliderRecord* rec = PhysicsWorld::Impl::Resolve(r.m_collisionObject, child);
    if (!rec || !LayerInMask(rec->layer, mask) || (rec->trigger && !triggers))
      return m_closestHitFraction;
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    hits.push_back({rec, r.m_hitFraction, n});
    m_collisionObject = r.m_collisionObject;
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
  if (!(len > 1e-8f) || !(maxDistance > 0.0f)) return out;
  SyncForQuery();
  glm::vec3 dir = direction / len;
  float length = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCallback cb(from, to, layerMask, triggers == TriggerQuery::Collide, true);
  dynamics.rayTest(from, to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(),
            [](const RayCallback::Hit& a, const RayCallback::Hit& b) {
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
  auto best = std::min_element(
      cb.hits.begin(), cb.hits.end(),
      [](const RayCallback::Hit& a, const RayCallback::Hit& b) { return a.fraction < b.fraction; });
  if (hit) *hit = MakeHit(*best, origin, dir, length);
  return true;
}

namespace {

struct SphereContacts : btCollisionWorld::ContactResultCallback {
  explicit SphereContacts(const btCollisionObject* self) : self(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* info = PhysicsWorld::Impl::Info(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return info && info->collides;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 1e-4f) return 0;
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
  if (!(radius >= 0.0f)) return out;
  SyncForQuery();
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  SphereContacts cb(&probe);
  dynamics.contactTest(&probe, cb);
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

void PhysicsWorld::Impl::SetIgnore(int a, int b, bool on) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (Ignored(a, b) == on) return;
  if (on) {
    ignore[a] |= 1u << b;
    ignore[b] |= 1u << a;
  } else {
    ignore[a] &= ~(1u << b);
    ignore[b] &= ~(1u << a);
  }
  // Existing pairs were filtered under the old matrix.
  refilterAll = true;
  lastQuerySyncFrame = -1;
}

void PhysicsWorld::Impl::SetGravity(glm::vec3 g) {
  gravity = g;
  dynamics.setGravity(ToBt(g));
  for (auto& b : bodies)
    if (!b->useGravity) b->body->setGravity(btVector3(0, 0, 0));
}

// ------------------------------------------------------- PhysicsWorld API --

void PhysicsWorld::OnFixedStep(float dt) {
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
  impl_->Sync();
  impl_->lastQuerySyncFrame = impl_->world.time().frameCount;
}
size_t PhysicsWorld::colliderCount() const {
  return impl_->colliders.size();
}
size_t PhysicsWorld::bodyCount() const {
  return impl_->bodies.size();
}
size_t PhysicsWorld::overlapPairCount() const {
  return impl_->pairs.size();
}

// ------------------------------------------------------------ Physics API --

namespace {
PhysicsWorld& Current() {
  return World::Current().System<PhysicsWorld>();
}
}  // namespace

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                      RaycastHit* hit, TriggerQuery triggers) {
  return Current().Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}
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
