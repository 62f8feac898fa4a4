/*
 * Poses a rig of at most five limbs from formulas in time rather than from stored clips.
 * AnimationSystem holds handles to the enabled animators and calls Advance on them, which finds
 * the limbs on the first step, moves the state's clock and hands over to ApplyPose; that asks
 * PoseAngles for one angle per limb and turns each from its rest rotation. Play sets the state and
 * clock and reposes at once, so until the first Advance has bound the limbs it shows nothing.
 */
#include "platform/animation/animation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/scene.h"

namespace engine {

namespace {

struct StateInfo {
  const char* name;
  float length;  // seconds of one cycle
  bool loop;
};

// FindState accepts just these names. PoseAngles treats whatever is not Idle, Walk or Dig as
// climbing, so a new state needs a branch there too.
constexpr StateInfo kStates[] = {
    {"Idle", 2.0f, true},    {"Walk", 0.6f, true},      {"Dig", 0.5f, false},
    {"ClimbUp", 0.8f, true}, {"ClimbDown", 0.8f, true},
};

const StateInfo* FindState(std::string_view name) {
  for (const StateInfo& s : kStates)
    if (name == s.name) return &s;
  return nullptr;
}

constexpr float kTwoPi = 6.28318530718f;

// Eases from a to b with no speed at either end: for 0 to -120 at u = 0.25 the weight is 0.0625 *
// 2.5 = 0.156, giving -18.75.
float Smooth(float a, float b, float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  u = u * u * (3.0f - 2.0f * u);
  return a + (b - a) * u;
}

// Limb angles in degrees about each limb's x axis, for one state at time t.
std::array<float, Animator::kLimbCount> PoseAngles(const StateInfo& s, float t) {
  std::array<float, Animator::kLimbCount> a{};
  const float phase = kTwoPi * t / s.length;
  const float sn = std::sin(phase);
  std::string_view name = s.name;
  if (name == "Idle") {
    a[Animator::kArmL] = 3.0f * sn;
    a[Animator::kArmR] = 3.0f * sn;
    a[Animator::kHead] = 2.0f * sn;
  } else if (name == "Walk") {
    a[Animator::kLegL] = 30.0f * sn;
    a[Animator::kLegR] = -30.0f * sn;
    a[Animator::kArmL] = -25.0f * sn;
    a[Animator::kArmR] = 25.0f * sn;
    a[Animator::kHead] = 2.0f * std::sin(2.0f * phase);
  } else if (name == "Dig") {
    // Wind up overhead, strike down past the hips, recover.
    const float u = std::clamp(t / s.length, 0.0f, 1.0f);
    // With the 0.5 s length the arms rise for 0.2 s, strike for 0.1 s and recover for 0.2 s; at t
    // = 0.25, u is 0.5 and the arm is at -45.
    float arm;
    if (u < 0.4f) {
      arm = Smooth(0.0f, -120.0f, u / 0.4f);
    } else if (u < 0.6f) {
      arm = Smooth(-120.0f, 30.0f, (u - 0.4f) / 0.2f);
    } else {
      arm = Smooth(30.0f, 0.0f, (u - 0.6f) / 0.4f);
    }
    a[Animator::kArmL] = arm;
    a[Animator::kArmR] = arm;
    // Both signs of the arm tilt the head the same way: 12 at arm -120, 15 at arm 30.
    a[Animator::kHead] = arm > 0.0f ? arm * 0.5f : arm * -0.1f;
    a[Animator::kLegL] = -10.0f;
    a[Animator::kLegR] = 10.0f;
  } else {
    // Hands reach up the rungs in turn, the opposite foot steps up.
    const float dir = name == "ClimbDown" ? -1.0f : 1.0f;
    const float c = std::sin(dir * phase);
    a[Animator::kArmL] = -150.0f + 25.0f * c;
    a[Animator::kArmR] = -150.0f - 25.0f * c;
    a[Animator::kLegL] = -35.0f * (0.5f - 0.5f * c);
    a[Animator::kLegR] = -35.0f * (0.5f + 0.5f * c);
  }
  return a;
}

GameObject* FindDescendant(const Transform& t, std::string_view name) {
  for (Transform* c : t.children()) {
    if (c->gameObject().name == name) return &c->gameObject();
    if (GameObject* g = FindDescendant(*c, name)) return g;
  }
  return nullptr;
}

const std::string kEmpty;

}  // namespace

// Advances every active Animator in the animation phase.
class AnimationSystem : public FrameSystem {
 public:
  explicit AnimationSystem(World&) {}
  int order() const override { return 100; }  // after tweens and agents moved things
  void Add(Animator* a) {
    Handle<Animator> h(a);
    if (std::find(list_.begin(), list_.end(), h) == list_.end()) list_.push_back(h);
  }
  void Remove(Animator* a) {
    Handle<Animator> h(a);
    std::erase(list_, h);
  }
  void OnAnimate(float dt) override {
    // An animator added during the pass waits for the next frame, and the second bound keeps the
    // index valid if the list shrinks.
    const size_t n = list_.size();
    for (size_t i = 0; i < n && i < list_.size(); ++i) {
      Animator* a = list_[i].get();
      if (a && a->isActiveAndEnabled()) a->Advance(dt);
    }
    std::erase_if(list_, [](const Handle<Animator>& h) { return !h; });
  }

 private:
  std::vector<Handle<Animator>> list_;
};

void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.Field("speed", &Animator::speed).Field("defaultState", &Animator::defaultState);
}

float Animator::StateLength(std::string_view state) {
  const StateInfo* s = FindState(state);
  return s ? s->length : 0.0f;
}

void Animator::Play(std::string_view state) {
  if (state == state_ || !FindState(state)) return;
  Play(state, 0.0f);
}

void Animator::Play(std::string_view state, float normalizedTime) {
  const StateInfo* s = FindState(state);
  if (!s) return;
  // Remembered only on entering Dig, so restarting a dig halfway does not turn a pending return to
  // Walk into Idle.
  if (state == "Dig" && state_ != "Dig") returnState_ = state_ == "Walk" ? "Walk" : "Idle";
  state_ = s->name;
  time_ = std::clamp(normalizedTime, 0.0f, 1.0f) * s->length;
  ApplyPose();
}

const std::string& Animator::currentStateName(int layer) const {
  return layer == 0 ? state_ : kEmpty;
}

// The clock is not wrapped for loops: 1.5 s into Walk reads 2.5.
float Animator::normalizedTime() const {
  const StateInfo* s = FindState(state_);
  return s ? time_ / s->length : 0.0f;
}

Transform* Animator::limb(Limb which) const {
  if (which < 0 || which >= kLimbCount) return nullptr;
  GameObject* g = limbs_[which].get();
  return g ? &g->transform() : nullptr;
}

void Animator::Bind() {
  if (bound_) return;
  // Happens once per animator: a later enable must not take an already posed limb as its rest
  // rotation.
  bound_ = true;
  for (int i = 0; i < kLimbCount; ++i) {
    GameObject* g = FindDescendant(transform(), kRigNames[i]);
    limbs_[i] = g;
    rest_[i] = g ? g->transform().localRotation() : glm::quat(1, 0, 0, 0);
  }
}

void Animator::OnEnable() {
  // A valid state survives disabling, so enabling again resumes it, clock included; an unknown
  // defaultState falls back to Idle.
  if (!FindState(state_)) {
    state_ = FindState(defaultState) ? FindState(defaultState)->name : "Idle";
    time_ = 0.0f;
  }
  gameObject().world().System<AnimationSystem>().Add(this);
}

void Animator::OnDisable() {
  if (auto* sys = gameObject().world().FindSystem<AnimationSystem>()) sys->Remove(this);
}

void Animator::Advance(float dt) {
  // Bound on the first step rather than on enable, so that limbs added right
  // after the component are found.
  Bind();
  const StateInfo* s = FindState(state_);
  if (!s) return;
  time_ = std::max(0.0f, time_ + dt * speed);
  if (!s->loop && time_ >= s->length) {
    // The overshoot carries over: Dig reaching 0.53 s enters Walk at 0.03 s, and fmod keeps a long
    // step within one cycle.
    const float left = time_ - s->length;
    state_ = returnState_;
    s = FindState(state_);
    time_ = s ? std::fmod(left, s->length) : 0.0f;
  }
  ApplyPose();
}

void Animator::ApplyPose() {
  if (!bound_) return;
  const StateInfo* s = FindState(state_);
  if (!s) return;
  // Looping states wrap; the phase of sin() does that already.
  const auto angles = PoseAngles(*s, time_);
  for (int i = 0; i < kLimbCount; ++i) {
    GameObject* g = limbs_[i].get();
    if (!g) continue;
    // Built from the rest rotation every time, so angles do not accumulate.
    g->transform().SetLocalRotation(rest_[i] *
                                    glm::angleAxis(glm::radians(angles[i]), glm::vec3(1, 0, 0)));
  }
}

}  // namespace engine

QUARRY_COMPONENT_NAMED(engine::Animator, Animator);
