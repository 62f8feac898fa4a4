// The simulation behind PhysicsWorld: the records that mirror components in
// Bullet, and the bookkeeping of overlaps and contacts. Engine-internal.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/physics/bullet_includes.h"
#include "platform/physics/physics.h"

namespace engine {

inline btVector3 ToBt(glm::vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
  return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(glm::quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q) {
  return glm::quat(q.w(), q.x(), q.y(), q.z());
}
inline bool SameVec(glm::vec3 a, glm::vec3 b) {
  glm::vec3 d = glm::abs(a - b);
  return d.x < 1e-5f && d.y < 1e-5f && d.z < 1e-5f;
}

// What the broadphase filter and the queries know of a Bullet object; every
// object's user pointer leads here.
struct PhysicsObjectInfo {
  enum Kind : uint8_t { kColliderObject, kBodyObject };
  Kind kind = kColliderObject;
  int layer = 0;
  bool hasBody = false;         // a Rigidbody or a character: its pairs produce callbacks
  bool collides = true;         // false for a body without shapes
  const void* group = nullptr;  // pairs inside one group (one body) are never made
  // Broadphase pairs and contact manifolds this object takes part in; with
  // none, its removal and trigger switch skip Bullet's scans over all of them.
  int broadphasePairs = 0;
  int manifolds = 0;
};

struct PhysicsColliderRecord : PhysicsObjectInfo {
  PhysicsWorld::Impl* impl = nullptr;
  Collider* collider = nullptr;
  Handle<Collider> handle;
  uint64_t serial = 0;  // orders pairs and callbacks deterministically
  size_t index = 0;     // in Impl::colliders
  bool isMover = false;
  int pairsInProgress = 0;  // entries of Impl::pairs naming this collider

  PhysicsBodyRecord* body = nullptr;  // the Rigidbody it belongs to, if any
  bool inCompound = false;            // a child shape of body's compound
  btTransform localPose;              // in the body's frame, when inCompound

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // when standalone
  bool objectIsRigid = false;                 // object is a kinematic btRigidBody

  enum ShapeKind : uint8_t { kNoShape, kBox, kSphere, kCapsule, kMover };
  ShapeKind shapeKind = kNoShape;
  std::array<float, 7> shapeParams{};  // the fields the shape was built from

  bool trigger = false;  // the trigger state applied to Bullet
  uint32_t appliedVersion = 0;
  glm::vec3 appliedScale{1.0f};
  glm::vec3 centerOffset{0.0f};  // shape centre minus object origin, world axes
};

struct PhysicsBodyRecord : PhysicsObjectInfo {
  PhysicsWorld::Impl* impl = nullptr;
  Rigidbody* rb = nullptr;
  Handle<Rigidbody> handle;
  size_t index = 0;  // in Impl::bodies

  // A body on an object with a CharacterMover has no simulation of its own:
  // the character carries it.
  bool proxy = false;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<PhysicsColliderRecord*> parts;  // compound child i is parts[i]
  bool inWorld = false;
  bool parked = false;  // kept out of the world: kinematic and without shapes
  // A parked body's Bullet state lags until something reads it (Settle): the
  // steps it has not had, and the pose of the last sync that moved it.
  uint64_t settledStep = 0;  // Impl::steps when it last caught up
  bool posePending = false;
  uint64_t poseStep = 0;  // the first step whose end followed that sync

  bool kinematic = false;
  bool useGravity = true;
  float mass = 1.0f, drag = 0.0f, angularDrag = 0.05f;
  bool freezeRotation = false;
  uint32_t appliedVersion = 0;

  bool hasMovePosition = false, hasMoveRotation = false;
  glm::vec3 movePosition{0.0f};
  glm::quat moveRotation{1, 0, 0, 0};
};

// One overlap or contact in progress between two colliders.
struct PairKey {
  uint64_t a = 0, b = 0;  // collider serials, a < b
  bool overlap = false;   // else a contact
  auto operator<=>(const PairKey&) const = default;
};

struct PairState {
  PhysicsColliderRecord* ra = nullptr;
  PhysicsColliderRecord* rb = nullptr;
  Handle<Collider> a, b;
  bool announced = false;             // its begin (or contact) callback is under way
  bool sentA = false, sentB = false;  // which sides heard the begin
  bool seen = false;                  // found in this step
  // False once ended by a collider leaving the simulation; the entry stays
  // (so the indices of pending callbacks hold) until the next step drops it.
  bool live = true;
};

struct PairEntry {
  PairKey key;
  PairState st;
};

// Keeps PhysicsObjectInfo::broadphasePairs, and skips the clean-ups over every
// pair of the world for an object that has none (most static blocks and buried
// items).
class PhysicsPairCache : public btHashedOverlappingPairCache {
 public:
  PhysicsPairCache() {
    static_cast<btOverlappingPairCache*>(this)->setInternalGhostPairCallback(&counter_);
  }
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                             btDispatcher* dispatcher) override;

 private:
  struct Counter : btOverlappingPairCallback {
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1,
                                btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
  };
  Counter counter_;
};

// Keeps PhysicsObjectInfo::manifolds.
class PhysicsDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  btPersistentManifold* getNewManifold(const btCollisionObject* b0,
                                       const btCollisionObject* b1) override;
  void releaseManifold(btPersistentManifold* manifold) override;
};

// The parameter in [0, 1] of the point of the segment from `a` along `d`
// nearest the box of half extents `e` about the origin.
float SegmentBoxNearest(const btVector3& a, const btVector3& d, const btVector3& e);

// Contacts of a capsule with a box (wood items and characters on blocks) in a
// few hundred instructions, where Bullet's default goes through GJK: the
// point of the capsule's core segment nearest the box, and its ends when they
// touch too. A segment reaching into the box's core is left to `general`.
class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                      const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                      bool swapped, btCollisionAlgorithmCreateFunc* general);
  ~CapsuleBoxAlgorithm() override;
  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* out) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1.0f;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_) manifolds.push_back(manifold_);
  }

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* general = nullptr;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override;
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool swapped_;  // the box comes first
  btCollisionAlgorithmCreateFunc* general_;
  btCollisionAlgorithm* fallback_ = nullptr;
};

class PhysicsOverlapFilter : public btOverlapFilterCallback {
 public:
  explicit PhysicsOverlapFilter(const uint32_t* ignoreMatrix) : ignore_(ignoreMatrix) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

 private:
  const uint32_t* ignore_;
};

struct PhysicsWorld::Impl {
  explicit Impl(World& w);
  ~Impl();

  // Registration (component enable and disable).
  void RegisterBody(Rigidbody* rb);
  void UnregisterBody(Rigidbody* rb);
  void RegisterCollider(Collider* c);
  void UnregisterCollider(Collider* c);

  // Applies field changes of one component at once.
  void RefreshBody(PhysicsBodyRecord* b);
  void RefreshCollider(PhysicsColliderRecord* r);

  void Sync();
  void SyncForQuery();
  void Step(float dt);

  bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
               RaycastHit* hit, TriggerQuery triggers);
  std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                     uint32_t layerMask, TriggerQuery triggers);
  std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask,
                                       TriggerQuery triggers);
  void SetIgnore(int a, int b, bool ignore);
  bool Ignored(int a, int b) const { return (ignore[a] >> b) & 1u; }
  void SetGravity(glm::vec3 g);

  // Character mover (character_mover.cpp).
  uint32_t MoveCharacter(PhysicsColliderRecord* r, glm::vec3 displacement);
  struct SweepHit {
    bool hit = false;
    float fraction = 1.0f;
    btVector3 normal{0, 0, 0};
  };
  void PlaceCharacterObject(PhysicsColliderRecord* r, const btVector3& pos, bool teleport);

  // Lookups.
  static PhysicsObjectInfo* Info(const btCollisionObject* o) {
    return static_cast<PhysicsObjectInfo*>(o->getUserPointer());
  }
  static PhysicsColliderRecord* Resolve(const btCollisionObject* o, int childIndex);
  PhysicsBodyRecord* FindBody(Collider* c) const;

  // Placement of colliders in Bullet.
  void Place(PhysicsColliderRecord* r, bool rebuildBody = true);
  void Unplace(PhysicsColliderRecord* r, bool rebuildBody = true);
  void RebuildBody(PhysicsBodyRecord* b);
  void MakeProxy(PhysicsBodyRecord* b);
  void ApplyBodySettings(PhysicsBodyRecord* b);
  // Brings a parked body's Bullet state to what stepping it all along would
  // have made it; anything that reads or changes that state calls it first.
  void Settle(PhysicsBodyRecord* b);
  void SettleAllParked();
  static std::unique_ptr<btCollisionShape> BuildShape(PhysicsColliderRecord* r);
  static std::array<float, 7> ShapeParams(const PhysicsColliderRecord* r);
  btTransform ColliderWorldPose(PhysicsColliderRecord* r) const;
  static btTransform BodyWorldPose(const PhysicsBodyRecord* b);
  void SetStandalonePose(PhysicsColliderRecord* r, bool teleport);
  void SetTriggerFlag(PhysicsColliderRecord* r, bool trigger);
  void WakeTouching(const btCollisionObject* o);
  void AddObject(PhysicsColliderRecord* r);
  void RemoveObject(PhysicsColliderRecord* r);

  // Callbacks.
  enum class Event { kOverlapBegin, kOverlapStay, kOverlapEnd, kContact };
  // After the simulation: dynamic bodies' poses back to their transforms.
  void WriteBackBodies();
  // Finds this step's contacts and overlaps, matches them with the pairs in
  // progress, and calls the components: ends, then begins, stays, contacts.
  void CollectAndDeliver();
  struct EndNotice {
    Handle<Collider> a, b;
    bool toA, toB;
  };
  struct FoundPair {
    PairKey key;
    PhysicsColliderRecord* r0;
    PhysicsColliderRecord* r1;
    bool keepOnly;  // keeps a pair in progress, opens none
  };
  struct PendingEvent {
    Event event;
    size_t pair;  // index in pairs
    Handle<Collider> a, b;
  };
  void AddFound(PhysicsColliderRecord* r0, PhysicsColliderRecord* r1, bool overlap,
                bool keepOnly = false);
  void FindContacts();
  void FindOverlaps();
  // Marks the pairs found again and opens the new ones.
  void MatchFoundPairs();
  // Drops pairs not found this step (queueing the ends heard of) and queues
  // the callbacks of the rest, in pair order.
  void RetireAndQueue(std::vector<PendingEvent>& events, std::vector<EndNotice>& ends);
  // Bullet's pools start at 4,096 manifolds and algorithms (4.4 MB); a busy
  // scene holds a few hundred, and past the pool Bullet allocates as it goes.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
  }
  void Deliver(Event e, const Handle<Collider>& a, const Handle<Collider>& b, size_t pair);
  void DeliverEnd(const EndNotice& n);
  void SendTo(Collider* self, const Handle<Collider>& other, Event e);
  // The pairs by key: index in pairs, or -1.
  int FindPair(const PairKey& key) const;
  void IndexPair(size_t i);
  void IndexPairs(size_t room);
  // Ends the pairs in progress of a collider leaving the simulation.
  void EndPairsOf(PhysicsColliderRecord* r, std::vector<EndNotice>& ended);

  World& world;
  btDefaultCollisionConfiguration config{PoolSizes()};
  // Spheres against boxes (soil items on blocks) by Bullet's exact test, and
  // capsules against boxes by ours: a few hundred instructions each, in place
  // of the default's general GJK path. The same shapes either way: the box's
  // core rounded by its margin.
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
  CapsuleBoxAlgorithm::CreateFunc capsuleBox, boxCapsule;
  PhysicsDispatcher dispatcher;
  PhysicsPairCache pairCache;
  btDbvtBroadphase broadphase{&pairCache};
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics;
  uint32_t ignore[32] = {};
  PhysicsOverlapFilter filter;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  std::vector<std::unique_ptr<PhysicsColliderRecord>> colliders;
  std::vector<std::unique_ptr<PhysicsBodyRecord>> bodies;
  // Overlaps and contacts in progress, in key order (the order of their
  // callbacks), found again each step by a hash of their keys.
  std::vector<PairEntry> pairs;
  size_t livePairs = 0;
  std::vector<uint32_t> pairSlots;  // index + 1 into pairs, 0 for none
  bool pairSlotsStale = true;
  std::vector<FoundPair> found;  // this step's, kept for its capacity
  // Shapes replaced during one operation, freed once no compound holds them.
  std::vector<std::unique_ptr<btCollisionShape>> retired;
  // Ends of overlaps cut short while callbacks run wait until the callback
  // in progress has reached every component.
  int delivering = 0;
  std::vector<EndNotice> deferredEnds;
  uint64_t nextSerial = 1;
  uint64_t steps = 0;     // steps simulated
  float parkedDt = 0.0f;  // the step length parked bodies catch up with
  int64_t lastQuerySyncFrame = -1;
  bool refilterAll = false;
};

// How the components reach their world's simulation.
struct PhysicsAccess {
  static PhysicsWorld::Impl& Of(PhysicsWorld& w) { return *w.impl_; }
};

}  // namespace engine
