// Places and small measures both drives of a character share: where a
// rescued character stands again, how deep a fall goes before that, and the
// ladder points a touched volume leads to.
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/scene.h"

namespace engine {
class Collider;
}
class Ladders;
class Level1;

namespace character {

// How far above a ladder segment's move point a character climbing down
// from the top starts.
inline constexpr float kLadderTopOffset = 0.75f;

// The walking press toward the ground, as a multiple of the step length, for
// the player's walk and a worker's alike.
inline constexpr float kGroundPress = 20.0f;

inline bool IsZero(glm::vec3 v) {
  return glm::dot(v, v) < 1e-10f;
}
inline bool IsZero(glm::vec2 v) {
  return glm::dot(v, v) < 1e-10f;
}

// Where a rescued character is put down: in front of its mine's worker house
// door (clear of the house once it stands), else over the mine's centre.
glm::vec3 RescueSpot(const Level1& l);
// The height below which a character of `l` has fallen out of the level.
float FallFloor(const Level1& l);
// The ladder column a touched volume belongs to, or nullptr.
Ladders* ColumnOf(engine::Collider& other);
// The position of `h`, the origin without it.
glm::vec3 PointOf(const engine::Handle<engine::GameObject>& h);

}  // namespace character
