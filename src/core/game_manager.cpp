#include "core/game_manager.h"

#include "platform/resources/resources.h"

namespace {
std::unique_ptr<GameManager>& Slot() {
  static std::unique_ptr<GameManager> instance;
  return instance;
}
}  // namespace

GameManager& GameManager::Instance() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<GameManager>();
  return *slot;
}

void GameManager::ResetForTests() {
  Slot() = std::make_unique<GameManager>();
}

void GameManager::InIt() {
  using engine::Resources::Load;
  using engine::Resources::LoadTemplate;
  player = LoadTemplate("Prefabs/Player/Player");
  uiJoystick = LoadTemplate("Prefabs/Uis/UIJoystick");
  playerMaterial = Load<engine::Material>("MaterIals/Player");
  diamondMaterial = Load<engine::Material>("MaterIals/Diamond");
  coinDirtMaterial = Load<engine::Material>("MaterIals/Dirt/Dirt_Coin");
  coin = LoadTemplate("Prefabs/Effect/Coin");
  ladder = LoadTemplate("Prefabs/Ladder/Ladder");
  elevatorPlane = LoadTemplate("Prefabs/Ladder/ElevatorPlane");
  props = {};
  for (int i = 0; i < kPropTypeCount; ++i) {
    auto type = static_cast<EPropType>(i);
    props.emplace(type, LoadTemplate(PropTemplatePath(type)));
  }
}
