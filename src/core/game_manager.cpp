/*
 * Fills the shared template and material handles from resource paths; item templates are keyed by
 * kind, with PropTemplatePath supplying each path.
 */
#include "core/game_manager.h"

#include "platform/resources/resources.h"

template class Singleton<GameManager>;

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
  // Starting from an empty map matters because emplace keeps an existing entry, so a repeated call
  // would otherwise hold on to the old templates.
  props = {};
  for (int i = 0; i < kPropTypeCount; ++i) {
    auto type = static_cast<EPropType>(i);
    props.emplace(type, LoadTemplate(PropTemplatePath(type)));
  }
}
