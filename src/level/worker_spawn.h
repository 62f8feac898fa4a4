// The one recipe for a new worker, shared by the level's rebuild from a save,
// the hiring panel and the top view.
#pragma once

#include <glm/glm.hpp>

namespace engine {
class GameObject;
}
class Level1;

// The physics and ray-cast layer of every worker.
inline constexpr int kWorkerLayer = 6;

// Where new workers appear: above the level's worker house (the origin
// without one).
glm::vec3 WorkerHouseSpot(const Level1& level);

// Whether a worker at `at` stands over the walkable surface of a level (the
// first solid thing straight below it is ground agents walk on).
bool OverWalkableGround(glm::vec3 at);

// Clones the character template as a worker of `level` (tag, name and layer,
// grade, worker behaviour from MoveToLadder), puts it at `at` and lists it in
// the level's workers. Where nothing walkable lies under `at` (a save may hold
// any position) it is put above the worker house instead, at the same height,
// rather than hang there for good. nullptr without the template.
engine::GameObject* SpawnWorker(Level1& level, int grade, glm::vec3 at);
