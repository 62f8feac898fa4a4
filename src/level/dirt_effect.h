// Short-lived effects of digging: the dirt burst (clods thrown upwards, the
// particles of its emitter) and a particle effect that removes itself once
// its emitters have stopped. MineLayer marks a layer and does nothing.
#pragma once

#include <vector>

#include "platform/scene/scene.h"

namespace engine {
class ParticleEmitter;
}

class DirtEffect : public engine::Component {
 public:
  // Late among components, where it always ran: its throws draw on the
  // game's random sequence.
  static constexpr int kExecutionOrder = 10;

  static void Reflect(engine::TypeBuilder<DirtEffect>& t);

  void OnEnable() override;
  void DestorySelf();
};

class ParticleAutoDestruction : public engine::Component {
 public:
  std::vector<engine::Handle<engine::ParticleEmitter>> particleSystems;

  void OnStart() override;
  void OnUpdate() override;
};

class MineLayer : public engine::Component {};
