// Mirroring components in Bullet: shapes, placing colliders alone or in their
// body's compound, registration, and the sync of field and transform changes
// before each step and query.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics/physics_internal.h"

namespace engine {

namespace {

float DampingFromDrag(float drag, float dt) {
  // Bullet scales velocity by (1 - d)^dt each step; drag asks for 1 / (1 + drag dt).
  if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
  // Solves (1 - d)^dt = 1 / (1 + drag dt) for d. Drag 1 at dt 0.02 gives 1 - 1.02^-50, about 0.63,
  // and one step then scales velocity by 1 / 1.02.
  float d = 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
  return std::clamp(d, 0.0f, 1.0f);
}

// Positions may differ by about 1e-5 units. The rotation test takes the absolute dot product
// because q and -q describe the same rotation.
bool SamePose(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
  btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return std::abs(std::abs(qa.dot(qb)) - 1.0f) < 1e-6f;
}

}  // namespace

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
  // Bullet's capsule height is the cylinder between the caps, so both radii come off: height 2 and
  // radius 0.5 leave 1. Height 0.6 would leave -0.4, which is clamped to 0 and yields a sphere.
  radius = std::max(radius, 1e-3f);
  float cylinder = std::max(height - 2.0f * radius, 0.0f);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
  return std::make_unique<btCapsuleShape>(radius, cylinder);
}

}  // namespace

// Flattens the fields that define the shape: slots 0 to 2 hold the center, and those from 3 on
// hold the kind's own dimensions, with unused slots at zero. ShapeHolds reads the same slots, so
// the two layouts must change together.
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
      // The mover's other settings do not affect the capsule, so changing them causes no rebuild.
      p[3] = m->radius, p[4] = m->height;
      break;
    }
    case PhysicsColliderRecord::kNoShape:
      break;
  }
  return p;
}

// Builds the Bullet shape at the object's current scale and records the fields and scale it used,
// which Sync later compares to detect a change. The kind is found by casts once and then kept in
// the record. Returns null for a collider of no known kind.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::BuildShape(PhysicsColliderRecord* r) {
  Collider* c = r->collider;
  if (r->shapeKind == PhysicsColliderRecord::kNoShape) r->shapeKind = KindOf(c);
  r->shapeParams = ShapeParams(r);
  r->isMover = r->shapeKind == PhysicsColliderRecord::kMover;
  glm::vec3 s = glm::abs(c->transform().lossyScale());
  // The signed scale is kept although the shape uses absolute values, so that a mirrored axis
  // still counts as a change to Sync.
  r->appliedScale = c->transform().lossyScale();
  switch (r->shapeKind) {
    case PhysicsColliderRecord::kBox: {
      auto* box = static_cast<BoxCollider*>(c);
      // Size 2 at scale 0.5 gives half size 0.5. The lower limit keeps a flat or zero-sized box
      // from collapsing to no thickness.
      glm::vec3 half = glm::max(glm::abs(box->size) * s * 0.5f, glm::vec3(1e-3f));
      auto shape = std::make_unique<btBoxShape>(ToBt(half));
      // The default margin would hollow out thin boxes.
      float minHalf = std::min(half.x, std::min(half.y, half.z));
      // The margin is a fifth of the thinnest half size, at most 0.04: a half size of 0.05 gets
      // 0.01, and 1 gets 0.04.
      shape->setMargin(std::min(0.04f, 0.2f * minHalf));
      return shape;
    }
    case PhysicsColliderRecord::kSphere: {
      // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 under scale (1, 2, 3)
      // becomes 1.5.
      float k = std::max(s.x, std::max(s.y, s.z));
      float radius = std::abs(static_cast<SphereCollider*>(c)->radius) * k;
      return std::make_unique<btSphereShape>(std::max(radius, 1e-3f));
    }
    case PhysicsColliderRecord::kCapsule: {
      auto* cap = static_cast<CapsuleCollider*>(c);
      int axis = std::clamp(cap->direction, 0, 2);
      float along = s[axis];
      // The remainders pick the two axes across the height: for axis 1 they are 2 and 0. The
      // larger of them scales the round section.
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

// Wakes the bodies in contact with an object about to move or vanish, since a sleeping one would
// otherwise stay hanging in place. It must run before the removal, which destroys the contact
// manifolds it searches. A zero manifold count skips that search.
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
  // Drops the cached contacts but leaves the pairs themselves. An object not yet added to the
  // world has no broadphase proxy and nothing to drop.
  if (btBroadphaseProxy* proxy = o->getBroadphaseHandle())
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
}

void PhysicsWorld::Impl::SetStandalonePose(PhysicsColliderRecord* r, bool teleport) {
  btCollisionObject* o = r->object.get();
  if (!o) return;
  btTransform pose = ColliderWorldPose(r);
  o->setWorldTransform(pose);
  // Bullet derives a kinematic object's velocity from the gap between its two poses; setting both
  // makes this a jump without speed.
  if (teleport) o->setInterpolationWorldTransform(pose);
  if (o->getBroadphaseHandle()) dynamics.updateSingleAabb(o);
  const Transform& t = r->collider->transform();
  r->centerOffset = ToGlm(pose.getOrigin()) - t.position();
}

// Takes a collider out of its compound or removes its own object, and detaches it from its body.
// With rebuildBody false the compound still points to the shape, so the caller must rebuild the
// body before that shape is freed.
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
  // Remembered now because Unplace clears r->body, and the body losing this part needs a rebuild
  // too.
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
  // Colliders of one body share that body as their group; a collider without a body is a group by
  // itself.
  r->group = body ? static_cast<const void*>(body) : static_cast<const void*>(r);
  r->objectIsRigid = false;

  // Solid parts of a simulating body join its compound. Triggers, movers and the colliders of a
  // proxy body get an object of their own, as do static colliders.
  if (body && !body->proxy && !trigger && !r->isMover && r->shape) {
    r->inCompound = true;
    body->parts.push_back(r);
    btTransform pose = ColliderWorldPose(r);
    // The pose relative to the body: with no rotation, a body at x 10 and a collider at x 12 give
    // a local x of 2.
    r->localPose = BodyWorldPose(body).inverse() * pose;
    r->centerOffset = ToGlm(pose.getOrigin()) - c->transform().position();
  } else if (r->shape) {
    r->objectIsRigid = r->hasBody;
    if (r->objectIsRigid) {
      // Zero mass and the kinematic flag let the object follow its transform without being pushed.
      // Colliders with neither body nor mover become plain static collision objects below.
      btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, r->shape.get());
      auto rigid = std::make_unique<btRigidBody>(info);
      rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      r->object = std::move(rigid);
    } else {
      r->object = std::make_unique<btCollisionObject>();
      r->object->setCollisionShape(r->shape.get());
    }
    // Cast to the shared base first, because a void pointer has to be read back as the type it was
    // stored from.
    r->object->setUserPointer(static_cast<PhysicsObjectInfo*>(r));
    // Flags and pose are set before the object enters the world, so its first bounding box and
    // pairs are already right.
    SetTriggerFlag(r, trigger);
    SetStandalonePose(r, true);
    AddObject(r);
  }
  if (rebuildBody) {
    // A collider that stays in the same body rebuilds it once; one that changes bodies rebuilds
    // both.
    PhysicsBodyRecord* newBody = r->inCompound ? r->body : nullptr;
    if (oldBody && oldBody != newBody) RebuildBody(oldBody);
    if (newBody) RebuildBody(newBody);
  }
}

// Stops a body from simulating. The proxy flag is set first so that Place gives each part its own
// object, and the final RebuildBody leaves the body empty and outside Bullet's world.
void PhysicsWorld::Impl::MakeProxy(PhysicsBodyRecord* b) {
  if (b->proxy) return;
  b->proxy = true;
  // A copy, because Place removes entries from b->parts during the loop.
  std::vector<PhysicsColliderRecord*> parts = b->parts;
  for (PhysicsColliderRecord* p : parts) Place(p, false);
  RebuildBody(b);
}

// Brings a parked body to the state it would have had if Bullet had stepped it. Anything that
// reads or changes such a body's pose, velocity or forces must call this first; for other bodies
// it returns at once.
void PhysicsWorld::Impl::Settle(PhysicsBodyRecord* b) {
  if (!b->parked) return;
  btRigidBody* body = b->body.get();
  const bool stepped = steps > b->settledStep;
  // What each missed step did: the velocity from the last move, then the
  // forces dropped. Two steps with no move in between reach a fixed point,
  // so no more than two are ever replayed.
  auto replay = [&](uint64_t n) {
    for (uint64_t i = 0; i < std::min<uint64_t>(n, 2); ++i) body->saveKinematicState(parkedDt);
  };
  // With settledStep 10, poseStep 15 and steps 20, steps 11 to 14 came before the move and 15 to
  // 20 after it: 4 and 6 steps, each cut to 2 replays. If step 15 has not run yet, the second
  // count is 0.
  if (b->posePending) {
    // The steps before the move, then the teleport as the sync would have
    // made it, then the steps after it.
    replay(b->poseStep - 1 - b->settledStep);
    const btTransform pose = BodyWorldPose(b);
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    replay(steps + 1 - b->poseStep);
    b->posePending = false;
  } else {
    replay(steps - b->settledStep);
  }
  // Bullet clears forces after a step; with no step since the last settling, they are still
  // waiting and must stay.
  if (stepped) body->clearForces();
  b->settledStep = steps;
}

void PhysicsWorld::Impl::SettleAllParked() {
  for (auto& b : bodies) Settle(b.get());
}

// Reassembles the body from its parts and puts it back into the world. Run it after a change of
// parts, layer or kinematic state; re-entering also makes Bullet find the body's pairs afresh. Old
// part shapes must outlive this call, since the previous compound still points to them.
void PhysicsWorld::Impl::RebuildBody(PhysicsBodyRecord* b) {
  btRigidBody* body = b->body.get();
  // Has to come before `parked` is cleared, or the missed steps would be lost.
  Settle(b);
  if (b->inWorld) {
    WakeTouching(body);
    dynamics.removeRigidBody(body);
    b->inWorld = false;
  }
  b->parked = false;
  b->layer = b->rb->gameObject().layer;
  b->collides = !b->parts.empty();
  // A proxy keeps its Bullet body with the empty shape but stays out of the world; its colliders
  // have objects of their own.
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
  // A single part sitting exactly at the body's pose is used directly, sparing the compound around
  // it.
  if (b->parts.size() == 1 && SamePose(b->parts[0]->localPose, btTransform::getIdentity())) {
    shape = b->parts[0]->shape.get();
  } else if (!b->parts.empty()) {
    // The flag gives the compound a bounding box tree over its children, used from nine parts up.
    compound = std::make_unique<btCompoundShape>(b->parts.size() > 8);
    for (PhysicsColliderRecord* p : b->parts) compound->addChildShape(p->localPose, p->shape.get());
    shape = compound.get();
  }
  // The body switches to the new shape before the assignment below frees the old compound.
  body->setCollisionShape(shape);
  b->compound = std::move(compound);
  // Comes after the shape is set, because the inertia is computed from it.
  ApplyBodySettings(b);
  if (b->rb->transform().version() != b->appliedVersion) {
    body->setWorldTransform(bodyPose);
    body->setInterpolationWorldTransform(bodyPose);
    b->appliedVersion = b->rb->transform().version();
  }
  if (b->kinematic && b->parts.empty()) {
    // Without shapes it touches nothing and no query finds it, so it stays out
    // of Bullet's world (most are items carried in backpacks): the broadphase
    // then neither re-sorts nor walks it each step, nor does the step itself.
    b->parked = true;
    // Missed steps are counted from here. The pose was brought up to date above, so no move is
    // pending.
    b->settledStep = steps;
    b->posePending = false;
    return;
  }
  // Bullet picks the body's filter group and gravity by its flags when it is added, so the
  // settings have to be applied beforehand.
  dynamics.addRigidBody(body);
  b->inWorld = true;
  if (!b->kinematic) body->activate(true);
}

void PhysicsWorld::Impl::ApplyBodySettings(PhysicsBodyRecord* b) {
  Rigidbody* rb = b->rb;
  btRigidBody* body = b->body.get();
  // Catches up first, since a later replay would overwrite the velocities set below.
  Settle(b);
  b->kinematic = rb->isKinematic;
  b->useGravity = rb->useGravity;
  b->mass = rb->mass;
  b->drag = rb->drag;
  b->angularDrag = rb->angularDrag;
  b->freezeRotation = rb->freezeRotation;
  int flags = body->getCollisionFlags();
  if (b->kinematic) {
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Zero mass means zero inverse mass, so no contact or force can move the body. Bullet also
    // marks it static, which is why the dynamic branch clears both flags.
    body->setMassProps(0.0f, btVector3(0, 0, 0));
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(
        flags & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    // A mass of zero would turn the body static in Bullet, so it is raised to a tiny positive
    // value.
    float mass = std::max(b->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (b->parts.empty()) {
      // Two fifths of mass times radius squared, for radius 0.5: mass 2 gives 0.2 on each axis.
      // The empty shape has no volume to compute an inertia from.
      inertia = btVector3(mass, mass, mass) * 0.4f * 0.25f;  // a small ball
    } else {
      body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    }
    body->setMassProps(mass, inertia);
    body->updateInertiaTensor();
    // Lets a formerly kinematic body sleep again. The forced call is needed because Bullet's
    // ordinary setter refuses to leave this state; other states are kept, so changing a setting
    // does not wake a sleeper.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
  }
  // Gravity follows setMassProps because Bullet stores it as a force scaled by the mass. The flag
  // stops Bullet from giving the body the world's gravity again when it is re-added.
  if (b->useGravity) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(ToBt(gravity));
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  float dt = world.time().fixedDeltaTime;
  body->setDamping(DampingFromDrag(b->drag, dt), DampingFromDrag(b->angularDrag, dt));
  // A zero factor cancels the turning effect of torques and contacts.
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
  // The slot in `bodies`, taken before the push, which UnregisterBody uses to remove the record
  // without a search.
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
    // Colliders not yet enabled have no record; they find their body when they register.
    if (!r) continue;
    if (r->inCompound && r->body) touched.push_back(r->body);
    Place(r, false);
  }
  // Outer bodies that lost parts to this one are rebuilt here; the new body waits until the end.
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
  // Searches the full collider list instead of b->parts, because triggers and a proxy's colliders
  // belong to the body without being in its compound.
  for (auto& r : colliders)
    if (r->body == b) members.push_back(r.get());
  b->parts.clear();
  for (PhysicsColliderRecord* r : members) {
    r->inCompound = false;
    r->body = nullptr;
  }
  rb->record_ = nullptr;
  size_t i = b->index;
  // Swaps with the last entry so that removal moves one record: removing slot 0 of 3 puts the
  // record from slot 2 there, and its index must follow.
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
  // An outer body that gained three parts appears three times; sorting and dropping duplicates
  // rebuilds it once.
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
  // RegisterBody notices a mover already on the object; this handles one registered after the
  // body. MakeProxy returns at once if the body is already a proxy.
  if (r->isMover) {
    // A body on the character's object stops simulating by itself.
    if (auto* rb = c->GetComponent<Rigidbody>(); rb && rb->record_) MakeProxy(rb->record_);
  }
  retired.clear();
}

// Withdraws the collider, then reports its ended overlaps. The notices are gathered while the
// record exists but delivered last, when the lists are consistent again, because a callback may
// itself enable or disable colliders.
void PhysicsWorld::Impl::UnregisterCollider(Collider* c) {
  PhysicsColliderRecord* r = c->record_;
  if (!r) return;
  // Overlaps in progress end now, while both sides still exist.
  std::vector<EndNotice> ended;
  EndPairsOf(r, ended);
  PhysicsBodyRecord* body = r->inCompound ? r->body : nullptr;
  Unplace(r, false);
  // The compound must let go of the shape before the record that owns it is destroyed below.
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
  // A kinematic switch decides whether the body is parked or in the world, so it needs a full
  // rebuild; the other settings are changed in place.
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
    // A static wall flips in place. A solid part of a compound has no object to flip, and a
    // trigger turning solid on a simulating body must join its compound, so both are placed anew.
    if (r->object && (!r->body || r->body->proxy || trigger)) {
      // Standalone before and after: flip the flag in place.
      WakeTouching(r->object.get());
      SetTriggerFlag(r, trigger);
    } else {
      Place(r);
    }
  }
  // Place stores the current layer, so if it already ran above, this does not place the collider
  // twice.
  if (c->gameObject().layer != r->layer) Place(r);
}

namespace {

// Whether a collider's shape fields still hold, bit for bit, what its shape
// was built from: cheaper than comparing floats one by one, run for every
// collider each step, and a NaN written once reshapes once.
[[gnu::always_inline]] inline bool SameBits(const void* a, const void* b, size_t n) {
  return std::memcmp(a, b, n) == 0;
}
// Tells whether the fields ShapeParams captured are unchanged. The center is compared for every
// kind, so moving it also rebuilds the shape.
[[gnu::always_inline]] inline bool ShapeHolds(const PhysicsColliderRecord* r) {
  const Collider* c = r->collider;
  const float* p = r->shapeParams.data();
  if (!SameBits(&c->center, p, sizeof(glm::vec3))) return false;
  switch (r->shapeKind) {
    case PhysicsColliderRecord::kBox:
      return SameBits(&static_cast<const BoxCollider*>(c)->size, p + 3, sizeof(glm::vec3));
    case PhysicsColliderRecord::kSphere:
      return SameBits(&static_cast<const SphereCollider*>(c)->radius, p + 3, sizeof(float));
    case PhysicsColliderRecord::kCapsule: {
      auto* k = static_cast<const CapsuleCollider*>(c);
      // Converted just as ShapeParams does, so the bits are comparable.
      const float direction = static_cast<float>(k->direction);
      return SameBits(&k->radius, p + 3, sizeof(float)) &&
             SameBits(&k->height, p + 4, sizeof(float)) &&
             SameBits(&direction, p + 5, sizeof(float));
    }
    case PhysicsColliderRecord::kMover: {
      auto* m = static_cast<const CharacterMover*>(c);
      return SameBits(&m->radius, p + 3, sizeof(float)) &&
             SameBits(&m->height, p + 4, sizeof(float));
    }
    case PhysicsColliderRecord::kNoShape:
      return true;
  }
  return true;
}

// Whether a body's settings still are those applied to Bullet.
[[gnu::always_inline]] inline bool BodySettingsHold(const PhysicsBodyRecord* b) {
  const Rigidbody* rb = b->rb;
  return rb->isKinematic == b->kinematic && rb->useGravity == b->useGravity &&
         rb->mass == b->mass && rb->drag == b->drag && rb->angularDrag == b->angularDrag &&
         rb->freezeRotation == b->freezeRotation;
}

}  // namespace

// Brings Bullet up to date with fields and transforms. Bodies go first, so that the collider pass
// works with bodies already refreshed and moved. Transform versions and stored field values let
// unchanged objects pass with a few comparisons.
void PhysicsWorld::Impl::Sync() {
  if (refilterAll) {
    refilterAll = false;
    // Objects with their own place in the world re-enter it one by one; compound parts re-enter
    // with their body in the next loop.
    for (auto& r : colliders)
      if (!r->inCompound) Place(r.get());
    for (auto& b : bodies) RebuildBody(b.get());
  }
  for (size_t i = 0; i < bodies.size(); ++i) {
    PhysicsBodyRecord* b = bodies[i].get();
    if (b->proxy) continue;
    if (!BodySettingsHold(b)) RefreshBody(b);
    if (b->rb->gameObject().layer != b->layer) RebuildBody(b);
    btRigidBody* body = b->body.get();
    const Transform& t = b->rb->transform();
    if (t.version() != b->appliedVersion && b->parked) {
      // Applied when the body is next read (Settle).
      b->appliedVersion = t.version();
      b->posePending = true;
      // The move takes effect before the next step to run, whose number is one above those
      // completed.
      b->poseStep = steps + 1;
    } else if (t.version() != b->appliedVersion) {
      // Moved by game code: a teleport that keeps the velocity.
      btTransform pose = BodyWorldPose(b);
      body->setWorldTransform(pose);
      body->setInterpolationWorldTransform(pose);
      b->appliedVersion = t.version();
      if (b->inWorld) dynamics.updateSingleAabb(body);
      if (!b->kinematic) body->activate(true);
    }
    if (b->hasMovePosition || b->hasMoveRotation) {
      // The pose read next must be current, because a request for position alone keeps the body's
      // rotation, and the reverse.
      Settle(b);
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
      // The transform takes the target at once, and storing the version it now has keeps the next
      // Sync from treating this write as a teleport by game code.
      b->rb->transform().SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
      b->appliedVersion = b->rb->transform().version();
    }
  }
  for (size_t i = 0; i < colliders.size(); ++i) {
    PhysicsColliderRecord* r = colliders[i].get();
    const Collider* c = r->collider;
    const GameObject& go = c->gameObject();
    if ((c->isTrigger && !r->isMover) != r->trigger || go.layer != r->layer) RefreshCollider(r);
    const Transform& t = go.transform();
    // Checked after RefreshCollider, which may have just rebuilt the shape from the current
    // fields.
    const bool reshaped = !ShapeHolds(r);
    if (t.version() == r->appliedVersion && !reshaped) continue;
    r->appliedVersion = t.version();
    // Bullet shapes are built at their final scale, so new dimensions or a new scale need a new
    // shape; moving or turning needs just a new pose.
    if (reshaped || !SameVec(t.lossyScale(), r->appliedScale)) {
      PhysicsBodyRecord* body = r->inCompound ? r->body : nullptr;
      Place(r);
      if (body && !r->inCompound) RebuildBody(body);
      continue;
    }
    if (r->inCompound) {
      // A part carried along by its body changes version but not local pose: if both move by 5, an
      // offset of 1 stays 1 and the compound is kept.
      btTransform local = BodyWorldPose(r->body).inverse() * ColliderWorldPose(r);
      if (!SamePose(local, r->localPose)) RebuildBody(r->body);
    } else if (r->object) {
      // A static collider placed where it already stands (game code sets some
      // walls' positions every step) moves nothing: what rests on it sleeps on.
      if (!r->objectIsRigid && ColliderWorldPose(r) == r->object->getWorldTransform()) continue;
      // Woken before the move, while the contacts still show what rests on the collider. Nothing
      // rests on a trigger.
      if (!r->objectIsRigid && !r->trigger) WakeTouching(r->object.get());
      SetStandalonePose(r, true);
    }
  }
  // The rebuilds above have replaced the compounds that used these shapes, so they can now be
  // freed.
  retired.clear();
}

void PhysicsWorld::Impl::SyncForQuery() {
  int64_t frame = world.time().frameCount;
  // Many queries in one frame share a single pass over the bodies and colliders.
  if (frame == lastQuerySyncFrame) return;
  lastQuerySyncFrame = frame;
  Sync();
}

}  // namespace engine
