#include "level/dirt_effect.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"
#include "platform/particles/particles.h"
#include "platform/random/random.h"

namespace {
constexpr float kBurstMinUp = 1.5f;
constexpr float kBurstMaxUp = 3.5f;
constexpr float kBurstTorque = 2.0f;
constexpr float kBurstLifetime = 0.6f;
// Where the clods start in the burst's space (squashed to a layer's height),
// and how fast a unit torque impulse spins one (a small ball of unit mass).
constexpr float kClodRing = 0.18f;
constexpr float kClodHeight = 0.2f;
constexpr float kClodSpinPerTorque = 10.0f;
}  // namespace

void DirtEffect::Reflect(engine::TypeBuilder<DirtEffect>& t) {
  t.Method("DestorySelf", &DirtEffect::DestorySelf);
}

void DirtEffect::OnEnable() {
  glm::vec3 s = transform().localScale();
  transform().SetLocalScale({s.x, GameManager::Instance().tuning.soilThickness, s.z});
  // The clods are particles: thrown up, tumbling, through everything, for
  // the burst's short life. Each throw still comes from the game's random
  // sequence, as when they were bodies, so the rest of the game draws the
  // same numbers.
  if (auto* emitter = GetComponent<engine::ParticleEmitter>()) {
    const int clods = std::max(emitter->burstCount, 0);
    for (int i = 0; i < clods; ++i) {
      const float up = engine::Random::Range(kBurstMinUp, kBurstMaxUp);
      const glm::vec3 spin = kBurstTorque * engine::Random::insideUnitSphere();
      const float a = 6.28318530718f * float(i) / float(clods);
      engine::Particle p;
      p.position = transform().TransformPoint(
          {kClodRing * std::cos(a), kClodHeight, kClodRing * std::sin(a)});
      p.velocity = {0.0f, up, 0.0f};
      p.spin = spin * kClodSpinPerTorque;
      p.rotation = glm::angleAxis(a, glm::vec3(0, 1, 0));
      // Sizes vary from clod to clod without drawing on any random sequence.
      p.size = emitter->size + emitter->sizeSpread * std::sin(2.4f * float(i) + 0.7f);
      p.color = emitter->color;
      p.lifetime = kBurstLifetime;
      emitter->Add(p);
    }
  }
  Invoke("DestorySelf", kBurstLifetime);
}

void DirtEffect::DestorySelf() {
  engine::Destroy(&gameObject());
}

void ParticleAutoDestruction::OnStart() {
  particleSystems.clear();
  for (auto* e : gameObject().GetComponentsInChildren<engine::ParticleEmitter>())
    if (e->enabled()) particleSystems.emplace_back(e);
}

void ParticleAutoDestruction::OnUpdate() {
  for (auto& h : particleSystems)
    if (engine::ParticleEmitter* e = h.get(); e && !e->isStopped()) return;
  engine::Destroy(&gameObject());
}

QUARRY_COMPONENT(DirtEffect);
QUARRY_COMPONENT(ParticleAutoDestruction);
QUARRY_COMPONENT(MineLayer);
