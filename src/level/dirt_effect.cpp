/*
 * Throws the burst's chunks once, when it is enabled, and removes finished effects: DirtEffect
 * after a fixed delay, ParticleAutoDestruction by polling the emitters it collected at its start.
 */
#include "level/dirt_effect.h"

#include "core/game_manager.h"
#include "platform/particles/particles.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"

namespace {
constexpr float kBurstMinUp = 1.5f;
constexpr float kBurstMaxUp = 3.5f;
constexpr float kBurstTorque = 2.0f;
constexpr float kBurstLifetime = 0.6f;
}  // namespace

void DirtEffect::Reflect(engine::TypeBuilder<DirtEffect>& t) {
  t.Method("DestorySelf", &DirtEffect::DestorySelf);
}

void DirtEffect::OnEnable() {
  glm::vec3 s = transform().localScale();
  transform().SetLocalScale({s.x, GameManager::Instance().tuning.soilThickness, s.z});
  for (engine::Transform* chunk : transform().children()) {
    auto* body = chunk->gameObject().GetComponent<engine::Rigidbody>();
    // Both draws come before the body check, so a chunk without a Rigidbody uses up as many random
    // numbers as one with it.
    float up = engine::Random::Range(kBurstMinUp, kBurstMaxUp);
    glm::vec3 spin = kBurstTorque * engine::Random::insideUnitSphere();
    if (!body) continue;
    body->AddForce({0.0f, up, 0.0f}, engine::ForceMode::Impulse);
    body->AddTorque(spin, engine::ForceMode::Impulse);
  }
  // Invoked by name, so the string must match the one registered in Reflect.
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
  // One emitter still running keeps the object; with none collected, the first update destroys it.
  for (auto& h : particleSystems)
    if (engine::ParticleEmitter* e = h.get(); e && !e->isStopped()) return;
  engine::Destroy(&gameObject());
}

QUARRY_COMPONENT(DirtEffect);
QUARRY_COMPONENT(ParticleAutoDestruction);
QUARRY_COMPONENT(MineLayer);
