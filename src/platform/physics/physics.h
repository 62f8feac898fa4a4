// Physics: rigid bodies, colliders, triggers, a character mover, ray casts and
// the layer collision matrix, simulated by Bullet in the fixed step.
//
// Every collider belongs to the nearest enabled Rigidbody on its object or an
// ancestor (one compound body); a collider with none is static and follows its
// transform. Bodies join the simulation when enabled and leave it when
// disabled, deactivated or destroyed; templates never take part.
//
// Callbacks, delivered after each simulation step to the active and enabled
// components of both objects (the collider's object, and the object of its
// Rigidbody when that is another one), whenever at least one of the two
// colliders has a Rigidbody or is a CharacterMover:
//   OnOverlapBegin / OnOverlapStay (once per step for each other collider
//   inside, the first in the step of the begin) / OnOverlapEnd  when either
//   collider is a trigger and the shapes overlap (touching is not enough);
//   OnContact  when two solid colliders begin to touch.
// A collider that leaves the simulation ends its overlaps at once (after the
// callback in progress, when it happens inside one); only sides that heard
// the begin hear the end.
//
// Transforms and bodies stay in step both ways: a transform moved by game code
// moves its static or kinematic collider and teleports a dynamic body (keeping
// its velocity); dynamic bodies write their pose back after each step. Moves
// made by game code reach ray casts at the first query of each frame, at the
// next step, or at once with Physics::SyncTransforms().
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <vector>

#include "platform/scene/scene.h"

namespace engine {

class PhysicsWorld;
struct PhysicsBodyRecord;
struct PhysicsColliderRecord;

enum class ForceMode {
  Force,           // mass-dependent, over one step
  Impulse,         // mass-dependent, at once
  VelocityChange,  // mass-independent, at once
  Acceleration,    // mass-independent, over one step
};

// An axis-aligned box in world space.
struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half the size
  glm::vec3 size() const { return extents * 2.0f; }
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  bool Contains(glm::vec3 p) const;
  bool Intersects(const Bounds& o) const;
};

// --------------------------------------------------------------- bodies --

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;          // linear damping per second
  float angularDrag = 0.05f;  // angular damping per second
  bool useGravity = true;
  bool isKinematic = false;  // moved only by its transform or MovePosition/MoveRotation
  bool freezeRotation = false;

  static void Reflect(TypeBuilder<Rigidbody>& t);

  // Switches at run time (a direct write of the field is picked up at the
  // next step).
  void SetKinematic(bool on);
  void SetUseGravity(bool on);
  void SetMass(float m);

  glm::vec3 velocity() const;
  void SetVelocity(glm::vec3 v);
  glm::vec3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(glm::vec3 w);
  // Impulse and VelocityChange act at once; Force and Acceleration over the
  // next step. Ignored on kinematic bodies.
  void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
  // Moves the body through the next physics step: a kinematic body sweeps
  // there pushing dynamic ones, a dynamic body is placed there. On an object
  // with an enabled CharacterMover the move is the mover's slide, at once.
  void MovePosition(glm::vec3 position);
  void MoveRotation(glm::quat rotation);

  glm::vec3 position() const;  // the body's world position
  glm::quat rotation() const;
  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsBodyRecord* record_ = nullptr;
};

// ------------------------------------------------------------ colliders --

class Collider : public Component {
 public:
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // in the object's local space

  template <class T>
  static void Reflect(TypeBuilder<T>& t) {
    t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
  }

  // Switches between solid and trigger at run time (a direct write of the
  // field is picked up at the next step).
  void SetTrigger(bool on);
  // The body this collider belongs to, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space bounding box of the shape as placed now.
  Bounds bounds() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;
  friend class PhysicsWorld;
  PhysicsColliderRecord* record_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  static void Reflect(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  static void Reflect(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // axis of the height: 0 x, 1 y, 2 z
  static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

// ------------------------------------------------------ character mover --

enum CollisionFlags : uint32_t {
  kCollidedNone = 0,
  kCollidedSides = 1u << 0,
  kCollidedAbove = 1u << 1,
  kCollidedBelow = 1u << 2,
};

// An upright capsule moved by explicit displacements. It slides along solid
// static and kinematic colliders and other characters, climbs steps up to
// `stepOffset` and slopes up to `slopeLimit`, and stands on the ground. It
// passes through triggers (overlapping them) and shoves dynamic bodies aside
// (touching them makes contact); it stops `skinWidth` short of obstacles, so
// they make no contact. Its own isTrigger is ignored. Disabled, it collides
// with nothing and follows its transform. A Rigidbody on the same object
// follows the character and does not simulate; its velocity is the mover's.
class CharacterMover : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  float stepOffset = 0.3f;
  float slopeLimit = 45.0f;  // degrees
  float skinWidth = 0.08f;   // the gap kept to obstacles
  float minMoveDistance = 0.0f;

  static void Reflect(TypeBuilder<CharacterMover>& t);

  // Moves by `displacement` (world units) at once and returns CollisionFlags.
  // Does nothing while disabled or inactive.
  uint32_t Move(glm::vec3 displacement);
  bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
  uint32_t collisionFlags() const { return flags_; }
  // The distance the last Move covered over the frame (or step) time.
  glm::vec3 velocity() const { return velocity_; }

 private:
  friend class PhysicsWorld;
  uint32_t flags_ = kCollidedNone;
  glm::vec3 velocity_{0.0f};
};

// --------------------------------------------------------------- queries --

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

enum class TriggerQuery { Collide, Ignore };

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;  // the collider's object
  Rigidbody* rigidbody = nullptr;    // the collider's body, if any
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

// The physics of the current world.
class Physics {
 public:
  // The nearest collider on a layer in `layerMask` that the ray from `origin`
  // along `direction` meets within `maxDistance`; fills `hit` when given.
  static bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = kInfiniteDistance,
                      uint32_t layerMask = kDefaultRaycastLayers, RaycastHit* hit = nullptr,
                      TriggerQuery triggers = TriggerQuery::Collide);
  static bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit* hit,
                      float maxDistance = kInfiniteDistance,
                      uint32_t layerMask = kDefaultRaycastLayers,
                      TriggerQuery triggers = TriggerQuery::Collide);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance = kInfiniteDistance,
                                            uint32_t layerMask = kDefaultRaycastLayers,
                                            TriggerQuery triggers = TriggerQuery::Collide);
  // Colliders touching or inside the sphere.
  static std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius,
                                              uint32_t layerMask = kAllLayers,
                                              TriggerQuery triggers = TriggerQuery::Collide);

  // The 32x32 layer collision matrix, for contacts and triggers alike.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);

  static glm::vec3 gravity();  // (0, -9.81, 0) by default
  static void SetGravity(glm::vec3 g);

  // Pushes transform moves made by game code into the simulation now.
  static void SyncTransforms();
};

// ------------------------------------------------------------ the system --

// Steps the simulation in the fixed step and then delivers the callbacks.
// Created on first use with world.System<PhysicsWorld>().
class PhysicsWorld : public FrameSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void OnFixedStep(float dt) override;
  int order() const override { return -100; }

  // The same queries and settings as Physics, on this world.
  bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
               RaycastHit* hit, TriggerQuery triggers = TriggerQuery::Collide);
  std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                     uint32_t layerMask,
                                     TriggerQuery triggers = TriggerQuery::Collide);
  std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask,
                                       TriggerQuery triggers = TriggerQuery::Collide);
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  glm::vec3 gravity() const;
  void SetGravity(glm::vec3 g);
  void SyncTransforms();

  // Counts for tests and benchmarks.
  size_t colliderCount() const;
  size_t bodyCount() const;
  size_t overlapPairCount() const;  // overlaps and contacts in progress

  struct Impl;  // the simulation; defined in the physics facility's internal header

 private:
  friend struct PhysicsAccess;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
