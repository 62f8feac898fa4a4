// The one seedable random generator of the game.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

namespace engine::Random {

void InitState(uint64_t seed);
// The seed of the last InitState (1 before any): what the run was started with.
uint64_t InitialSeed();
float Range(float minInclusive, float maxInclusive);  // uniform, closed range
int Range(int minInclusive, int maxExclusive);        // uniform, half-open; min when empty
float value();                                        // [0, 1]
glm::vec2 insideUnitCircle();
glm::vec3 insideUnitSphere();

}  // namespace engine::Random
