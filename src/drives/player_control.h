// The player's control of the character: the on-screen stick walks it, climbs
// it on a ladder, and takes it onto and off the ladder column; a fall far
// below the level stands it up again at a worker house.
#pragma once

#include <glm/glm.hpp>

#include "characters/character_drive.h"

class PlayerControl final : public CharacterDrive {
 public:
  // The control of `self`, nullptr when a brain steers it.
  static PlayerControl* Of(Player& self);

  // The player's own speed and capacity go over the grade's.
  void Start(Player& self) override;
  // The fall rescue.
  void Decide(Player& self) override;
  // One step along the stick, or rest.
  void Act(Player& self) override;
  void OnOverlapStay(Player& self, engine::Collider& other) override;

  // One frame of the walk or climb along a stick direction packed as
  // (stick x, stick y, 0).
  static void Move(Player& self, glm::vec3 direction);

 private:
  static void LadderOverlap(Player& self, engine::Collider& other);
  // One who fell far below the floor of the level nearest to them stands
  // again in front of that level's worker house.
  static void FallRescue(Player& self);
};
