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
  props = {};
  for (int i = 0; i < kPropTypeCount; ++i) {
    auto type = static_cast<EPropType>(i);
    props.emplace(type, LoadTemplate(PropTemplatePath(type)));
  }
}

int GameManager::IncomeInRound(int base, int round) {
  const int r = round < 1 ? 1 : (round > kMaxRound ? kMaxRound : round);
  // x (r + 1) / 2: 1, 1.5, 2, ... truncated toward zero like every income.
  return ClampToInt(static_cast<int64_t>(base) * (r + 1) / 2);
}

int GameManager::Income(int base) {
  const int paid = IncomeInRound(base, round);
  if (paid > 0) worldEarned = SaturatingAdd(worldEarned, paid);
  return paid;
}

std::string GameManager::IncomeBonusText(int round) {
  if (round <= 1) return "";
  const int r = round > kMaxRound ? kMaxRound : round;
  const int tenths = (r + 1) * 5;  // (r + 1) / 2 in tenths
  std::string text = "x" + std::to_string(tenths / 10);
  if (tenths % 10) text += "." + std::to_string(tenths % 10);
  return text;
}
