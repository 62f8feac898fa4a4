/*
 * Works out rescue places and fall limits from a level's current state, and follows touched
 * volumes and handles to what they lead to.
 */
#include "drives/character_places.h"

#include "level/level1.h"
#include "platform/physics/physics.h"
#include "transport/ladders.h"

namespace character {

namespace {

constexpr float kFallDepth = 20.0f;
constexpr float kRescueHeight = 1.5f;
// In the worker house's own space: in front of its door.
constexpr glm::vec3 kDoorStep{0.0f, kRescueHeight, -1.6f};

}  // namespace

glm::vec3 RescueSpot(const Level1& l) {
  if (const engine::GameObject* house = l.slaveHouse.get())
    return house->transform().TransformPoint(kDoorStep);
  return l.transform().position() + glm::vec3(0.0f, kRescueHeight, 0.0f);
}

float FallFloor(const Level1& l) {
  // The limit sinks as layers are added: with soil 2 thick and 3 layers it is -6 - 20 = -26.
  return -(l.SoilThickness() * float(l.curMineralLayerCount)) - kFallDepth;
}

Ladders* ColumnOf(engine::Collider& other) {
  return other.gameObject().GetComponentInParent<Ladders>();
}

glm::vec3 PointOf(const engine::Handle<engine::GameObject>& h) {
  const engine::GameObject* o = h.get();
  return o ? o->transform().position() : glm::vec3(0.0f);
}

}  // namespace character
