/*
 * Creates workers from the character template and makes sure they start above ground they can walk
 * on. SpawnWorker sets up the clone, tests the wanted place with OverWalkableGround, falls back on
 * WorkerHouseSpot, and then adds the worker to the level's list.
 */
#include "level/worker_spawn.h"

#include "characters/player.h"
#include "core/game_manager.h"
#include "level/level1.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kAboveHouse = 1.5f;
// How far below a worker the ground may lie.
constexpr float kGroundReach = 10.0f;

}  // namespace

glm::vec3 WorkerHouseSpot(const Level1& level) {
  const engine::GameObject* house = level.slaveHouse.get();
  return (house ? house->transform().position() : glm::vec3(0.0f)) +
         glm::vec3(0.0f, kAboveHouse, 0.0f);
}

bool OverWalkableGround(glm::vec3 at) {
  // Leaves out the workers' own layer, so a worker standing below is not taken for the ground.
  const uint32_t mask = engine::kDefaultRaycastLayers & ~(1u << kWorkerLayer);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(at, {0.0f, -1.0f, 0.0f}, &hit, kGroundReach, mask,
                                engine::TriggerQuery::Ignore))
    return false;
  // Only the first solid hit counts: anything without an enabled NavSurface hides walkable ground
  // beneath it.
  const auto* surface =
      hit.gameObject ? hit.gameObject->GetComponent<engine::NavSurface>() : nullptr;
  return surface && surface->isActiveAndEnabled();
}

engine::GameObject* SpawnWorker(Level1& level, int grade, glm::vec3 at) {
  engine::GameObject* worker = engine::Instantiate(GameManager::Instance().player.get());
  if (!worker) return nullptr;
  worker->layer = kWorkerLayer;
  worker->tag = "Worker";
  worker->name = "Worker";
  if (auto* p = worker->GetComponent<Player>()) {
    p->Init(grade, &level);
    p->GiveBrain();
    p->curState = EBehaviourState::MoveToLadder;
  }
  if (!OverWalkableGround(at)) {
    const glm::vec3 home = WorkerHouseSpot(level);
    // Only x and z move to the house; the height asked for is kept.
    at = {home.x, at.y, home.z};
  }
  worker->transform().SetPosition(at);
  level.allSlave.emplace_back(worker);
  return worker;
}
