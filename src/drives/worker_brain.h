// A worker's brain: it chooses what the worker heads for (the way down, a
// block of the current layer, the way up, the structure being built) and
// walks it there through its navigation agent or the character's own
// movement, climbing the ladder column or riding the elevator on the way.
// It puts a worker that fell out of the level, or that got no closer to its
// goal for a while, back on its way from the worker house.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "characters/character_drive.h"
#include "characters/worker_progress.h"
#include "platform/scene/scene.h"

class WorkerBrain final : public CharacterDrive {
 public:
  // The brain of `self`, nullptr when the player's control steers it.
  static WorkerBrain* Of(Player& self);

  void Start(Player&) override {}
  // The state machine's step, then the rescues.
  void Decide(Player& self) override;
  // A worker waiting at a structure that has moved on walks to the next one.
  void Act(Player& self) override;
  void OnOverlapStay(Player& self, engine::Collider& other) override;

  // The block the worker digs toward, or nullptr.
  engine::GameObject* DestinationMineral() const { return destinationMineral.get(); }

 private:
  void Step(Player& self);
  void MoveToLadderStep(Player& self, float dt, float speed);
  void MiningStep(Player& self, float dt, float speed);
  void FallRescue(Player& self);
  void NoProgressRescue(Player& self);
  float GoalDistance(const Player& self, uint64_t* goal) const;
  static glm::vec3 PitWalkStep(const Player& self, float dt, float speed);
  static glm::vec3 WayUpTarget(const Player& self);
  static glm::vec3 WayDownPoint(const Player& self);
  static glm::vec3 WayUpPoint(const Player& self);
  static bool DeliveryPoint(const Player& self, glm::vec3* out);

  engine::Handle<engine::GameObject> destinationMineral;
  WorkerProgress progress;
};
