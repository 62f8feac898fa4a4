// Short-lived effects of digging: the dirt burst (its direct children are
// small rigid bodies thrown upwards) and a particle effect that removes itself
// once its emitters have stopped. MineLayer marks a layer and does nothing.
#pragma once

#include <vector>

#include "platform/scene/scene.h"

namespace engine {
class ParticleEmitter;
}

class DirtEffect : public engine::Component {
 public:
  // After the chunks' own bodies have joined the simulation, so the throw lands.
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
