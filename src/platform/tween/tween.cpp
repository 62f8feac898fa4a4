/*
 * Moves positions, rotations, scales or a caller's own value over time towards a target. The
 * starters append a record to the TweenSystem of the object's world and return a TweenRef, which
 * finds that record again by id for ease, delay and completion. Once per frame OnAnimate advances
 * the records: the delay runs out, the start value is captured, then eased values are written
 * until the end, where the completion step runs. Killing only marks a record dead; OnAnimate
 * erases it after its walk.
 */
#include "platform/tween/tween.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/scene/scene.h"

namespace engine {

// Maps progress to an eased fraction. The input is clamped to 0..1 but the result is not: OutBack
// and OutElastic pass 1 on the way, so callers must accept overshoot.
float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear:
      return E::linear.run(t, 0.0f, 1.0f);
    case Ease::InQuad:
      return E::quadraticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuad:
      return E::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuad:
      return E::quadraticInOut.run(t, 0.0f, 1.0f);
    case Ease::InCubic:
      return E::cubicIn.run(t, 0.0f, 1.0f);
    case Ease::OutCubic:
      return E::cubicOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCubic:
      return E::cubicInOut.run(t, 0.0f, 1.0f);
    case Ease::InSine:
      return E::sinusoidalIn.run(t, 0.0f, 1.0f);
    case Ease::OutSine:
      return E::sinusoidalOut.run(t, 0.0f, 1.0f);
    case Ease::InOutSine:
      return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
    case Ease::OutBack:
      return E::backOut.run(t, 0.0f, 1.0f);
    case Ease::OutBounce:
      return E::bounceOut.run(t, 0.0f, 1.0f);
    case Ease::OutElastic:
      return E::elasticOut.run(t, 0.0f, 1.0f);
  }
  // Reached only by a value outside the enumerators, which then acts as linear.
  return t;
}

namespace {

// Destroying an object takes its children with it at the end of the frame.
bool Doomed(const GameObject& go) {
  // The walk starts at the object itself and goes up to the root, because only the object that
  // Destroy was called on need carry the pending mark.
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (t->gameObject().destroyPending()) return true;
  return false;
}

enum class Kind {
  MoveX,
  MoveY,
  MoveZ,
  Move,
  LocalMove,
  LocalMoveY,
  Rotate,
  LocalRotate,
  Scale,
  Value
};

// Tween ids are unique across worlds, so a reference into a world that has
// gone finds nothing in a later one.
uint64_t g_nextId = 1;

}  // namespace

class TweenSystem : public FrameSystem {
 public:
  explicit TweenSystem(World& world) : world_(world) {}
  int order() const override { return -100; }  // before animation and agents

  // One tween. Single-axis kinds use just their own component of `from` and `to`, Value uses x,
  // and the rotation kinds use the quaternions instead.
  struct Record {
    uint64_t id = 0;
    Handle<GameObject> target;
    Kind kind = Kind::Move;
    glm::vec3 from{0.0f}, to{0.0f};
    glm::quat fromRot{1, 0, 0, 0}, toRot{1, 0, 0, 0};
    std::function<void(float)> set;
    std::function<void()> onComplete;
    float duration = 0.0f;
    // Scaled seconds still to wait; it may drop below zero on the frame the tween starts, and the
    // excess becomes `elapsed`.
    float delayLeft = 0.0f;
    float elapsed = 0.0f;
    int64_t createdFrame = 0;
    Ease ease = Ease::OutQuad;
    bool started = false;
    // Once false, the record is ignored by lookups and counts but keeps its slot until the end of
    // OnAnimate.
    bool alive = true;
  };

  // The reference returned carries the id, not a pointer, since the vector moves its records as it
  // grows.
  TweenRef Add(GameObject& target, Kind kind, glm::vec3 to, float seconds) {
    Record r;
    r.id = g_nextId++;
    r.target = &target;
    r.kind = kind;
    r.to = to;
    if (kind == Kind::Rotate || kind == Kind::LocalRotate) r.toRot = QuatFromEuler(to);
    // A negative duration becomes 0, which finishes on the first advance after any delay.
    r.duration = std::max(seconds, 0.0f);
    r.createdFrame = world_.time().frameCount;
    records_.push_back(std::move(r));
    return TweenRef(&world_, records_.back().id);
  }

  // Meaningful only straight after Add, and the reference lasts only until the next append or
  // erase.
  Record& Last() { return records_.back(); }

  // The pointer must be used at once: a later append may move the records. A killed or finished
  // tween gives nullptr even while its slot remains.
  Record* Get(uint64_t id) {
    // The newest tweens are the ones usually configured, so search backwards.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
      if (it->id == id) return it->alive ? &*it : nullptr;
    return nullptr;
  }

  // Marks records without erasing them, as a completion step may call this while OnAnimate walks
  // by index. The completion steps of killed tweens are dropped, not run.
  int Kill(const GameObject& target) {
    int n = 0;
    for (Record& r : records_) {
      if (r.alive && r.target.id() == target.id()) {
        r.alive = false;
        r.onComplete = nullptr;
        ++n;
      }
    }
    return n;
  }

  // Tweens still waiting out their delay count too.
  bool IsTweening(const GameObject& target) const {
    for (const Record& r : records_)
      if (r.alive && r.target.id() == target.id()) return true;
    return false;
  }

  int ActiveCount() const {
    int n = 0;
    for (const Record& r : records_) n += r.alive ? 1 : 0;
    return n;
  }

  void OnAnimate(float dt) override {
    const int64_t frame = world_.time().frameCount;
    // Completion steps may start tweens (appended, first advanced next frame)
    // or kill others, so walk by index over the tweens that existed before.
    const size_t n = records_.size();
    for (size_t i = 0; i < n; ++i) {
      // A tween made earlier in this same frame waits for the next one, so it isn't charged for
      // time that passed before it existed.
      if (!records_[i].alive || records_[i].createdFrame == frame) continue;
      GameObject* go = records_[i].target.get();
      // A target that is gone, or about to go with a parent, ends the tween without its completion
      // step.
      if (!go || Doomed(*go)) {
        records_[i].alive = false;
        records_[i].onComplete = nullptr;
        continue;
      }
      if (!Advance(records_[i], *go, dt)) continue;
      // The step is moved to a local and the record marked dead first, because the call may append
      // tweens and so move the records, and it should no longer see this tween as active.
      std::function<void()> done = std::move(records_[i].onComplete);
      records_[i].alive = false;
      if (done) done();
    }
    // Erasing waits until the walk is over, since it shifts the indices.
    std::erase_if(records_, [](const Record& r) { return !r.alive; });
  }

 private:
  // Moves one tween on; true when it has just reached its end.
  static bool Advance(Record& r, GameObject& go, float dt) {
    // With a time scale of 0 nothing moves on, not even a tween of zero duration.
    if (dt <= 0.0f) return false;
    if (!r.started) {
      r.delayLeft -= dt;
      if (r.delayLeft > 1e-6f) return false;
      r.started = true;
      // Time beyond the delay counts towards the motion. With a delay of 0.05 and frames of 0.02,
      // delayLeft goes 0.03, 0.01, -0.01, so the third frame starts the tween with 0.01 already
      // elapsed.
      r.elapsed = -std::min(r.delayLeft, 0.0f);
      // Captured when motion begins, not at creation, so whatever moved the target during the
      // delay is respected.
      Capture(r, go.transform());
    } else {
      r.elapsed += dt;
    }
    // A little slack so that a duration made of whole frames ends on its last
    // frame despite rounding in the sum of frame times.
    const bool done = r.elapsed + 1e-5f >= r.duration;
    // Testing `done` first also avoids dividing by a zero duration.
    const float e = done ? 1.0f : EaseValue(r.ease, r.elapsed / r.duration);
    Apply(r, go.transform(), e, done);
    return done;
  }

  static void Capture(Record& r, Transform& t) {
    switch (r.kind) {
      case Kind::MoveX:
      case Kind::MoveY:
      case Kind::MoveZ:
      case Kind::Move:
        r.from = t.position();
        break;
      case Kind::LocalMove:
      case Kind::LocalMoveY:
        r.from = t.localPosition();
        break;
      case Kind::Rotate:
        r.fromRot = t.rotation();
        break;
      case Kind::LocalRotate:
        r.fromRot = t.localRotation();
        break;
      case Kind::Scale:
        r.from = t.localScale();
        break;
      case Kind::Value:
        break;  // `from` was given
    }
  }

  static void Apply(Record& r, Transform& t, float e, bool done) {
    // At the end the target value is returned as it is, free of rounding. Before that, from 2 to 6
    // at e = 0.25 gives 3, and an overshoot of e = 1.1 gives 6.4.
    auto mixf = [&](float a, float b) { return done ? b : a + (b - a) * e; };
    auto mixv = [&](glm::vec3 a, glm::vec3 b) { return done ? b : a + (b - a) * e; };
    // slerp takes the shorter arc, so three quarters of a turn from rest plays as a quarter turn
    // the other way.
    auto mixq = [&](glm::quat a, glm::quat b) { return done ? b : glm::slerp(a, b, e); };
    switch (r.kind) {
      case Kind::MoveX: {
        // The position is read afresh and one axis replaced, so MoveX, MoveY and MoveZ tweens can
        // run on one object together; Move writes all three axes.
        glm::vec3 p = t.position();
        p.x = mixf(r.from.x, r.to.x);
        t.SetPosition(p);
        break;
      }
      case Kind::MoveY: {
        glm::vec3 p = t.position();
        p.y = mixf(r.from.y, r.to.y);
        t.SetPosition(p);
        break;
      }
      case Kind::MoveZ: {
        glm::vec3 p = t.position();
        p.z = mixf(r.from.z, r.to.z);
        t.SetPosition(p);
        break;
      }
      case Kind::Move:
        t.SetPosition(mixv(r.from, r.to));
        break;
      case Kind::LocalMove:
        t.SetLocalPosition(mixv(r.from, r.to));
        break;
      case Kind::LocalMoveY: {
        glm::vec3 p = t.localPosition();
        p.y = mixf(r.from.y, r.to.y);
        t.SetLocalPosition(p);
        break;
      }
      case Kind::Rotate:
        t.SetRotation(mixq(r.fromRot, r.toRot));
        break;
      case Kind::LocalRotate:
        t.SetLocalRotation(mixq(r.fromRot, r.toRot));
        break;
      case Kind::Scale:
        t.SetLocalScale(mixv(r.from, r.to));
        break;
      case Kind::Value:
        if (r.set) r.set(mixf(r.from.x, r.to.x));
        break;
    }
  }

  World& world_;
  std::vector<Record> records_;
};

namespace {

TweenSystem::Record* Lookup(World* world, uint64_t id) {
  // The pointer is only compared until it proves to be the current world, so a reference into any
  // other world does nothing.
  if (!world || !World::HasCurrent() || &World::Current() != world) return nullptr;
  TweenSystem* sys = world->FindSystem<TweenSystem>();
  return sys ? sys->Get(id) : nullptr;
}

// Creates the system on first use, in the object's own world.
TweenRef Start(GameObject& o, Kind kind, glm::vec3 to, float seconds) {
  return o.world().System<TweenSystem>().Add(o, kind, to, seconds);
}

}  // namespace

// --- TweenRef ---

TweenRef& TweenRef::OnComplete(std::function<void()> fn) {
  // Replaces an earlier completion step; on a tween that has ended it does nothing.
  if (auto* r = Lookup(world_, id_)) r->onComplete = std::move(fn);
  return *this;
}

TweenRef& TweenRef::SetEase(Ease ease) {
  if (auto* r = Lookup(world_, id_)) r->ease = ease;
  return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
  // Sets the whole delay, not an addition to it, and is ignored once motion has begun.
  if (auto* r = Lookup(world_, id_); r && !r->started) r->delayLeft = std::max(seconds, 0.0f);
  return *this;
}

void TweenRef::Kill() {
  // The target stays where the last frame left it, and the completion step never runs.
  if (auto* r = Lookup(world_, id_)) {
    r->alive = false;
    r->onComplete = nullptr;
  }
}

bool TweenRef::IsActive() const {
  return Lookup(world_, id_) != nullptr;
}

// --- Starters ---

namespace Tween {

TweenRef MoveX(GameObject& o, float to, float s) {
  // The zeros are placeholders: Apply reads only x for this kind.
  return Start(o, Kind::MoveX, {to, 0, 0}, s);
}
TweenRef MoveY(GameObject& o, float to, float s) {
  return Start(o, Kind::MoveY, {0, to, 0}, s);
}
TweenRef MoveZ(GameObject& o, float to, float s) {
  return Start(o, Kind::MoveZ, {0, 0, to}, s);
}
TweenRef Move(GameObject& o, glm::vec3 to, float s) {
  return Start(o, Kind::Move, to, s);
}
TweenRef LocalMove(GameObject& o, glm::vec3 to, float s) {
  return Start(o, Kind::LocalMove, to, s);
}
TweenRef LocalMoveY(GameObject& o, float to, float s) {
  return Start(o, Kind::LocalMoveY, {0, to, 0}, s);
}
TweenRef Rotate(GameObject& o, glm::vec3 euler, float s) {
  return Start(o, Kind::Rotate, euler, s);
}
TweenRef LocalRotate(GameObject& o, glm::vec3 euler, float s) {
  return Start(o, Kind::LocalRotate, euler, s);
}
TweenRef Scale(GameObject& o, glm::vec3 to, float s) {
  return Start(o, Kind::Scale, to, s);
}
TweenRef Scale(GameObject& o, float uniform, float s) {
  return Start(o, Kind::Scale, glm::vec3(uniform), s);
}
TweenRef LocalScale(GameObject& o, glm::vec3 to, float s) {
  // The same kind as Scale, which already works on the local scale.
  return Start(o, Kind::Scale, to, s);
}

TweenRef MoveX(Transform& t, float to, float s) {
  // The Transform forms resolve to the owning object, so tweens started through either form are
  // found by Kill and IsTweening through the other.
  return MoveX(t.gameObject(), to, s);
}
TweenRef MoveY(Transform& t, float to, float s) {
  return MoveY(t.gameObject(), to, s);
}
TweenRef MoveZ(Transform& t, float to, float s) {
  return MoveZ(t.gameObject(), to, s);
}
TweenRef Move(Transform& t, glm::vec3 to, float s) {
  return Move(t.gameObject(), to, s);
}
TweenRef LocalMove(Transform& t, glm::vec3 to, float s) {
  return LocalMove(t.gameObject(), to, s);
}
TweenRef LocalMoveY(Transform& t, float to, float s) {
  return LocalMoveY(t.gameObject(), to, s);
}
TweenRef Rotate(Transform& t, glm::vec3 e, float s) {
  return Rotate(t.gameObject(), e, s);
}
TweenRef LocalRotate(Transform& t, glm::vec3 e, float s) {
  return LocalRotate(t.gameObject(), e, s);
}
TweenRef Scale(Transform& t, glm::vec3 to, float s) {
  return Scale(t.gameObject(), to, s);
}
TweenRef Scale(Transform& t, float uniform, float s) {
  return Scale(t.gameObject(), uniform, s);
}

// Feeds `set` an eased number each frame, ending on exactly `to`. The owner isn't moved; it only
// bounds the tween's life, which ends with its destruction or Kill.
TweenRef Value(GameObject& owner, float from, float to, float seconds,
               std::function<void(float)> set) {
  TweenRef ref = Start(owner, Kind::Value, {to, 0, 0}, seconds);
  // Last is the record just added because nothing is appended in between. `from` must be filled in
  // here, as Capture leaves it alone for this kind.
  TweenSystem::Record& r = owner.world().System<TweenSystem>().Last();
  r.from = {from, 0, 0};
  r.set = std::move(set);
  return ref;
}

int Kill(GameObject& o) {
  // FindSystem, unlike System, doesn't create one just to find it empty.
  auto* sys = o.world().FindSystem<TweenSystem>();
  return sys ? sys->Kill(o) : 0;
}
int Kill(Transform& t) {
  return Kill(t.gameObject());
}

bool IsTweening(const GameObject& o) {
  auto* sys = o.world().FindSystem<TweenSystem>();
  return sys && sys->IsTweening(o);
}
bool IsTweening(const Transform& t) {
  return IsTweening(t.gameObject());
}

// Covers the current world only, including delayed tweens.
int ActiveCount() {
  auto* sys = World::Current().FindSystem<TweenSystem>();
  return sys ? sys->ActiveCount() : 0;
}

}  // namespace Tween

}  // namespace engine
