/*
 * Estimates what a save's workers earn each second: every saved level found in the chain gets one
 * reward per item, and each of its workers adds income according to load capacity.
 */
#include "persistence/away_income.h"

#include <algorithm>

#include "characters/cur_attribute.h"
#include "core/game_manager.h"
#include "economy/away_earnings.h"
#include "economy/structure_group.h"
#include "level/level1.h"
#include "saves/game_cfg.h"

namespace away {

double SavedIncomePerSecond(const GameCfg& save, const std::vector<Level1*>& chain) {
  const GameManager& gm = GameManager::Instance();
  double total = 0.0;
  for (const auto& [id, date] : save.levelsDate) {
    const Level1* level = nullptr;
    for (const Level1* l : chain)
      if (l && l->id == id) level = l;
    if (!level || date.allSlaveDate.empty()) continue;
    const int delivered = date.buildingDate.empty() ? 0 : date.buildingDate.front();
    int reward = gm.tuning.sellPrice;
    // The selling price is a floor: with sellPrice 5, a structure reward of 3 still counts as 5,
    // before the round is applied.
    if (const StructureGroup* group = level->structureGroup.get())
      reward = std::max(reward, RewardAt(group->structures, delivered));
    reward = GameState::IncomeInRound(reward, save.round);
    for (int grade : date.allSlaveDate)
      total += WorkerIncomePerSecond(CurAttribute(std::max(0, grade)).loadCapacity, reward);
  }
  return total;
}

}  // namespace away
