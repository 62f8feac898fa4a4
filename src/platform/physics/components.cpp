/*
 * Connects the physics components to the Bullet simulation. Enabling a component registers it with
 * the world's physics, which hands back a record; the component keeps that pointer until it is
 * disabled, and a null record means it is not simulated. Calls on a simulated body go through the
 * record: pending field changes are applied and missed steps caught up before Bullet is read or
 * written. Bodies on an object with a character mover are proxies, so their velocity and position
 * moves are passed to the mover instead. Without a record, calls fall back to the transform,
 * return zero or do nothing.
 */
#include <algorithm>

#include "platform/physics/physics_internal.h"

namespace engine {

QUARRY_COMPONENT_NAMED(engine::Rigidbody, Rigidbody);
QUARRY_COMPONENT_NAMED(engine::BoxCollider, BoxCollider);
QUARRY_COMPONENT_NAMED(engine::SphereCollider, SphereCollider);
QUARRY_COMPONENT_NAMED(engine::CapsuleCollider, CapsuleCollider);
QUARRY_COMPONENT_NAMED(engine::CharacterMover, CharacterMover);

bool Bounds::Contains(glm::vec3 p) const {
  glm::vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// Boxes overlap when, on each axis, the centers are no farther apart than the two half sizes
// together. Half sizes 1 and 2 with centers 3 apart still count, since touching is included.
bool Bounds::Intersects(const Bounds& o) const {
  glm::vec3 d = glm::abs(center - o.center), e = extents + o.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

namespace {

// Templates are turned away before the world is asked for its PhysicsWorld, so enabling one
// neither registers it nor creates the system.
PhysicsWorld::Impl* ImplOf(Component& c) {
  GameObject& obj = c.gameObject();
  if (obj.isTemplate()) return nullptr;
  return &PhysicsAccess::Of(obj.world().System<PhysicsWorld>());
}

}  // namespace

// ---------------------------------------------------------------- Rigidbody --

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("freezeRotation", &Rigidbody::freezeRotation);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld::Impl* impl = ImplOf(*this)) impl->RegisterBody(this);
}

void Rigidbody::OnDisable() {
  if (record_) record_->impl->UnregisterBody(this);
}

// The field is written first because RefreshBody compares it with the value last applied and acts
// on the difference. Without a record the field simply waits for registration.
void Rigidbody::SetKinematic(bool on) {
  isKinematic = on;
  if (record_) record_->impl->RefreshBody(record_);
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity = on;
  if (record_) record_->impl->RefreshBody(record_);
}

void Rigidbody::SetMass(float m) {
  mass = m;
  if (record_) record_->impl->RefreshBody(record_);
}

namespace {

// The simulated body behind a Rigidbody, with its fields applied, or nullptr
// when it does not simulate by itself.
btRigidBody* LiveBody(PhysicsBodyRecord* r) {
  if (!r || r->proxy) return nullptr;
  // Direct writes to the fields take effect here, not just at the next step, so callers can rely
  // on record_->kinematic afterwards. Settle then catches up a body kept out of Bullet's world.
  r->impl->RefreshBody(r);
  r->impl->Settle(r);
  return r->body.get();
}

CharacterMover* MoverOf(const Rigidbody& rb) {
  return rb.GetComponent<CharacterMover>();
}

}  // namespace

glm::vec3 Rigidbody::velocity() const {
  if (record_ && record_->proxy) {
    CharacterMover* m = MoverOf(*this);
    return m ? m->velocity() : glm::vec3(0.0f);
  }
  btRigidBody* b = LiveBody(record_);
  return b ? ToGlm(b->getLinearVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetVelocity(glm::vec3 v) {
  btRigidBody* b = LiveBody(record_);
  if (!b || record_->kinematic) return;
  // Both speeds are squared, so they compare without a root: slowing from 2 to 1 compares 4 with 1
  // and leaves a sleeping body asleep.
  const float before = b->getLinearVelocity().length2();
  b->setLinearVelocity(ToBt(v));
  // Only a write that speeds the body up wakes it, or keeps it from falling
  // asleep: game code damps resting items every frame.
  const float after = glm::dot(v, v);
  if (after > 1e-8f && after > before) b->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
  btRigidBody* b = LiveBody(record_);
  return b ? ToGlm(b->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(glm::vec3 w) {
  btRigidBody* b = LiveBody(record_);
  if (!b || record_->kinematic) return;
  b->setAngularVelocity(ToBt(w));
  if (glm::dot(w, w) > 1e-8f) b->activate(true);
}

void Rigidbody::AddForce(glm::vec3 f, ForceMode mode) {
  btRigidBody* b = LiveBody(record_);
  if (!b || record_->kinematic) return;
  btVector3 v = ToBt(f);
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(v);
      break;
    case ForceMode::Acceleration:
      // Dividing by the inverse mass multiplies by the mass: acceleration 3 on mass 2 has inverse
      // mass 0.5 and gives force 6. Dynamic bodies have a nonzero mass, so the divisor is not
      // zero.
      b->applyCentralForce(v / b->getInvMass());
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(v);
      break;
    case ForceMode::VelocityChange:
      b->setLinearVelocity(b->getLinearVelocity() + v * b->getLinearFactor());
      break;
  }
  b->activate(true);
}

void Rigidbody::AddTorque(glm::vec3 t, ForceMode mode) {
  btRigidBody* b = LiveBody(record_);
  if (!b || record_->kinematic) return;
  btVector3 v = ToBt(t);
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(v);
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(v);
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + v * b->getAngularFactor());
      break;
    case ForceMode::Acceleration: {
      const btMatrix3x3& inv = b->getInvInertiaTensorWorld();
      // Torque is the inertia tensor times the angular acceleration. Bullet keeps the inverse
      // tensor, which has to be inverted back; a singular one has no inverse and adds no torque.
      if (inv.determinant() != 0) b->applyTorque(inv.inverse() * v);
      break;
    }
  }
  b->activate(true);
}

void Rigidbody::MovePosition(glm::vec3 p) {
  if (!record_) {
    transform().SetPosition(p);
    return;
  }
  if (record_->proxy) {
    CharacterMover* m = MoverOf(*this);
    if (m && m->isActiveAndEnabled()) {
      // The mover takes a displacement, so the target becomes the offset from the current
      // position. Obstacles can stop it short of the target.
      m->Move(p - transform().position());
    } else {
      transform().SetPosition(p);
    }
    return;
  }
  // Kept until the next Sync, which applies and clears it; a second call before then replaces the
  // first target.
  record_->hasMovePosition = true;
  record_->movePosition = p;
}

void Rigidbody::MoveRotation(glm::quat q) {
  if (!record_ || record_->proxy) {
    transform().SetRotation(q);
    return;
  }
  record_->hasMoveRotation = true;
  record_->moveRotation = q;
}

glm::vec3 Rigidbody::position() const {
  if (record_ && !record_->proxy) {
    // A parked body's Bullet pose may lag behind its transform until Settle applies the pending
    // move.
    record_->impl->Settle(record_);
    return ToGlm(record_->body->getWorldTransform().getOrigin());
  }
  return transform().position();
}

glm::quat Rigidbody::rotation() const {
  if (record_ && !record_->proxy) {
    record_->impl->Settle(record_);
    return ToGlm(record_->body->getWorldTransform().getRotation());
  }
  return transform().rotation();
}

bool Rigidbody::IsSleeping() const {
  if (!record_ || record_->proxy || !record_->inWorld || record_->kinematic) return false;
  return !record_->body->isActive();
}

void Rigidbody::WakeUp() {
  if (record_ && !record_->proxy) record_->body->activate(true);
}

// ----------------------------------------------------------------- Collider --

void Collider::OnEnable() {
  if (PhysicsWorld::Impl* impl = ImplOf(*this)) impl->RegisterCollider(this);
}

void Collider::OnDisable() {
  if (record_) record_->impl->UnregisterCollider(this);
}

void Collider::SetTrigger(bool on) {
  isTrigger = on;
  if (record_) {
    record_->impl->RefreshCollider(record_);
    // The replaced shape is held in `retired` while a compound may still point to it; once the
    // refresh has rebuilt that compound it can be freed.
    record_->impl->retired.clear();
  }
}

Rigidbody* Collider::attachedRigidbody() const {
  // The record knows the body chosen at placement. An unregistered collider has to search its own
  // object and then its ancestors for an enabled Rigidbody.
  if (record_) return record_->body ? record_->body->rb : nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  Bounds out;
  out.center = transform().TransformPoint(center);
  const btCollisionShape* shape = record_ ? record_->shape.get() : nullptr;
  std::unique_ptr<btCollisionShape> temp;
  if (!shape) {
    // Not simulated (inactive or disabled): measure the shape as it would be.
    PhysicsColliderRecord probe;
    // BuildShape writes its results into the record it is given, so this throwaway one leaves the
    // collider unchanged; the cast is needed because records hold a non-const pointer.
    probe.collider = const_cast<Collider*>(this);
    temp = PhysicsWorld::Impl::BuildShape(&probe);
    shape = temp.get();
  }
  if (!shape) return out;
  // A character's capsule stays vertical however its object is turned, so its box is measured
  // without rotation.
  bool upright = dynamic_cast<const CharacterMover*>(this) != nullptr;
  glm::quat q = upright ? glm::quat(1, 0, 0, 0) : transform().rotation();
  btVector3 lo, hi;
  shape->getAabb(btTransform(ToBt(q), ToBt(out.center)), lo, hi);
  out.center = ToGlm((lo + hi) * 0.5f);
  out.extents = ToGlm((hi - lo) * 0.5f);
  return out;
}

// --------------------------------------------------------- collider shapes --

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  t.Base<Collider>();
  t.Field("size", &BoxCollider::size);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  t.Base<Collider>();
  t.Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  t.Base<Collider>();
  t.Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

void CharacterMover::Reflect(TypeBuilder<CharacterMover>& t) {
  t.Base<Collider>();
  t.Field("radius", &CharacterMover::radius)
      .Field("height", &CharacterMover::height)
      .Field("stepOffset", &CharacterMover::stepOffset)
      .Field("slopeLimit", &CharacterMover::slopeLimit)
      .Field("skinWidth", &CharacterMover::skinWidth)
      .Field("minMoveDistance", &CharacterMover::minMoveDistance);
}

uint32_t CharacterMover::Move(glm::vec3 displacement) {
  // Without a record there is no character to sweep, so a disabled or inactive mover reports no
  // collisions and stays put.
  if (!record_ || !isActiveAndEnabled()) return kCollidedNone;
  return record_->impl->MoveCharacter(record_, displacement);
}

}  // namespace engine
