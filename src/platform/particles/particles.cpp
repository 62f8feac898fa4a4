/*
 * Keeps a list of enabled emitters and steps each one once per animation phase; the renderer later
 * walks the same list. Enabling an emitter puts it on the list, and disabling takes it off and
 * drops its particles. A step first ages, moves and removes living particles, then emits new ones
 * from what is left of the cycle. Emitters share nothing but the seed counter, which serves those
 * without a fixed seed.
 */
#include "platform/particles/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;
uint32_t g_seedCounter = 0x9e3779b9u;

// The low bit is forced on in the result alone, so a seed is never 0: xorshift would stay at 0
// forever, and Random01 reads 0 as "not seeded yet".
uint32_t NextSeed() {
  g_seedCounter = g_seedCounter * 1664525u + 1013904223u;
  return g_seedCounter | 1u;
}

}  // namespace

// Simulates every active emitter in the animation phase.
class ParticleSystem : public FrameSystem {
 public:
  explicit ParticleSystem(World&) {}
  int order() const override { return 200; }
  void Add(ParticleEmitter* e) {
    Handle<ParticleEmitter> h(e);
    if (std::find(list_.begin(), list_.end(), h) == list_.end()) list_.push_back(h);
  }
  void Remove(ParticleEmitter* e) { std::erase(list_, Handle<ParticleEmitter>(e)); }
  const std::vector<Handle<ParticleEmitter>>& list() const { return list_; }
  // Walks by index up to the starting count, so an emitter added meanwhile waits for the next
  // frame and a reallocated list does no harm. Dead handles go only after the loop, which keeps
  // the indices steady.
  void OnAnimate(float dt) override {
    const size_t n = list_.size();
    for (size_t i = 0; i < n && i < list_.size(); ++i) {
      ParticleEmitter* e = list_[i].get();
      if (e && e->isActiveAndEnabled()) e->Advance(dt);
    }
    std::erase_if(list_, [](const Handle<ParticleEmitter>& h) { return !h; });
  }

 private:
  std::vector<Handle<ParticleEmitter>> list_;
};

void ParticleEmitter::Reflect(TypeBuilder<ParticleEmitter>& t) {
  t.Field("playOnEnable", &ParticleEmitter::playOnEnable)
      .Field("loop", &ParticleEmitter::loop)
      .Field("duration", &ParticleEmitter::duration)
      .Field("burstCount", &ParticleEmitter::burstCount)
      .Field("rate", &ParticleEmitter::rate)
      .Field("maxParticles", &ParticleEmitter::maxParticles)
      .Field("lifetime", &ParticleEmitter::lifetime)
      .Field("speed", &ParticleEmitter::speed)
      .Field("speedSpread", &ParticleEmitter::speedSpread)
      .Field("size", &ParticleEmitter::size)
      .Field("sizeSpread", &ParticleEmitter::sizeSpread)
      .Field("color", &ParticleEmitter::color)
      .Field("gravity", &ParticleEmitter::gravity)
      .Field("spreadAngle", &ParticleEmitter::spreadAngle)
      .Field("fadeOut", &ParticleEmitter::fadeOut)
      .Field("shape", &ParticleEmitter::shape)
      .Field("seed", &ParticleEmitter::seed);
  t.Method("Play", &ParticleEmitter::Play).Method("Stop", &ParticleEmitter::Stop);
}

float ParticleEmitter::Random01() {
  // Seeds at the first draw only. Play and Clear leave the state alone, so a replay continues the
  // sequence, and changing `seed` later has no effect.
  if (rng_ == 0) rng_ = seed != 0 ? seed : NextSeed();
  // xorshift32: cheap, and private to this emitter.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly; 16777215 is their largest value, so the result spans 0 to
  // 1 with both ends included.
  return float(rng_ >> 8) * (1.0f / 16777215.0f);
}

void ParticleEmitter::Play() {
  emitting_ = true;
  cycleTime_ = 0.0f;
  emitDebt_ = 0.0f;
  Emit(burstCount);
}

void ParticleEmitter::Stop() {
  emitting_ = false;
}

void ParticleEmitter::Clear() {
  emitting_ = false;
  particles_.clear();
}

void ParticleEmitter::Add(const Particle& p) {
  if (int(particles_.size()) < maxParticles) particles_.push_back(p);
}

void ParticleEmitter::Emit(int count) {
  if (count <= 0) return;
  // The inner max covers `maxParticles` being lowered below the living count. With 495 alive of
  // 500, a burst of 10 emits 5 and the rest are dropped, not postponed.
  const int room = std::max(0, maxParticles - int(particles_.size()));
  count = std::min(count, room);
  const Transform& t = transform();
  const glm::vec3 origin = t.position();
  const glm::quat rot = t.rotation();
  const float cosMax = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
  for (int i = 0; i < count; ++i) {
    // A direction uniform over the cap of the sphere within the spread angle.
    const float z = 1.0f - Random01() * (1.0f - cosMax);
    // Equal bands of height on a sphere have equal area, so a uniform z gives uniform directions.
    // The max guards the root against rounding just below zero.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const float a = Random01() * 6.28318530718f;
    const glm::vec3 dir = rot * glm::vec3(r * std::cos(a), z, r * std::sin(a));
    Particle p;
    p.position = origin;
    const float v = speed + speedSpread * (Random01() * 2.0f - 1.0f);
    p.velocity = dir * std::max(0.0f, v);
    p.size = std::max(0.0f, size + sizeSpread * (Random01() * 2.0f - 1.0f));
    p.color = color;
    p.lifetime = std::max(lifetime, 0.0f);
    if (shape == ParticleShape::Cube) {
      p.spin = glm::vec3(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f) * 12.0f;
    }
    particles_.push_back(p);
  }
}

void ParticleEmitter::Advance(float dt) {
  if (dt <= 0.0f) return;
  const glm::vec3 fall(0.0f, -kGravity * gravity, 0.0f);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += fall * dt;
    p.position += p.velocity * dt;
    // Normalizing a zero spin would divide by zero and spoil the rotation.
    if (p.spin != glm::vec3(0.0f)) {
      const float angle = glm::length(p.spin) * dt;
      p.rotation = glm::normalize(glm::angleAxis(angle, glm::normalize(p.spin)) * p.rotation);
    }
    if (fadeOut && p.lifetime > 0.0f) {
      const float left = 1.0f - p.age / p.lifetime;
      // Scales the emitter's current alpha, not the particle's own, so the fade doesn't compound
      // from frame to frame. At age 0.75 of 1, left is 0.25 and alpha is 0.75 of full.
      p.color.w = color.w * std::clamp(left * 3.0f, 0.0f, 1.0f);
    }
  }
  // Removing the dead before emitting frees their room under `maxParticles` for this step.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!emitting_) return;
  // A floor on the cycle keeps a looping emitter from spinning on a tiny one.
  const float cycle = duration > 0.0f ? std::max(duration, 0.01f) : 0.0f;
  float step = dt;
  // Splits the step at cycle ends so a long frame misses no burst: with a looping cycle of 1,
  // cycleTime_ 0.9 and dt 0.3, it runs 0.1, restarts with a burst, then runs 0.2.
  while (step > 0.0f && emitting_) {
    const float span = cycle > 0.0f ? std::min(step, cycle - cycleTime_) : step;
    emitDebt_ += rate * span;
    const int n = int(emitDebt_);
    // Keeps only the fraction: rate 10 over 0.25 s owes 2.5, emits 2 and carries 0.5. Particles
    // refused for lack of room are not owed again.
    emitDebt_ -= float(n);
    Emit(n);
    cycleTime_ += span;
    step -= span;
    if (cycle > 0.0f && cycleTime_ >= cycle) {
      if (loop) {
        cycleTime_ = 0.0f;
        Emit(burstCount);
      } else {
        emitting_ = false;
      }
    }
    // Without a duration there is no cycle end to reach, so a non-looping emitter stops after one
    // step, while a looping one streams on without further bursts.
    if (cycle <= 0.0f && !loop) emitting_ = false;
  }
}

void ParticleEmitter::OnEnable() {
  gameObject().world().System<ParticleSystem>().Add(this);
  if (playOnEnable) Play();
}

void ParticleEmitter::OnDisable() {
  if (auto* sys = gameObject().world().FindSystem<ParticleSystem>()) sys->Remove(this);
  // An emitter switched off shows nothing; played again it starts afresh.
  Clear();
}

// `fn` runs while the system's own list is being walked, so it must not enable or disable
// emitters.
void ForEachActiveEmitter(World& world, const std::function<void(const ParticleEmitter&)>& fn) {
  const ParticleSystem* sys = world.FindSystem<ParticleSystem>();
  if (!sys) return;
  for (const Handle<ParticleEmitter>& h : sys->list())
    if (const ParticleEmitter* e = h.get(); e && e->isActiveAndEnabled()) fn(*e);
}

}  // namespace engine

QUARRY_COMPONENT_NAMED(engine::ParticleEmitter, ParticleEmitter);
