/*
 * Finds which world a save belongs to and swaps that world's template in under the level root.
 * Worlds are known only by their numbered template names, and level ids map to them by arithmetic.
 * WorldSelect does the swap at creation, ShowWorld during play.
 */
#include "level/world_select.h"

#include <climits>
#include <string>

#include "core/game_manager.h"
#include "core/saturate.h"
#include "core/ui_manager.h"
#include "platform/resources/resources.h"
#include "saves/game_cfg_mgr.h"

namespace worlds {

int Count() {
  // World 1 is assumed without a look-up, and a gap in the numbering ends the count.
  int n = 1;
  while (n < INT_MAX &&
         engine::Resources::Exists("Prefabs/Levels/" + TemplateName(n + 1) + ".json"))
    ++n;
  return n;
}

std::string TemplateName(int world) {
  return "Level" + std::to_string(world);
}

int Next(int world) {
  const int next = SaturatingAdd(world, 1);
  return next > Count() ? 1 : next;
}

bool IsLast(int world) {
  return world >= Count();
}

int WorldOfLevelId(int id) {
  if (id < 1) return 1;
  // Ids 1 to 10 give world 1 and 11 to 20 give world 2.
  const int w = (id - 1) / kIdsPerWorld + 1;
  return w > Count() ? 1 : w;
}

int WorldOf(const GameCfg& save) {
  // Returns on the first entry; the loop only covers an empty list.
  for (const auto& entry : save.levelsDate) return WorldOfLevelId(entry.first);
  return 1;
}

bool ShowWorld(int world) {
  UiManager& ui = UiManager::Instance();
  engine::GameObject* root = ui.levelsRoot.get();
  const std::string name = TemplateName(world);
  // Checked before anything is switched off, so a missing template leaves the current world
  // showing.
  if (!root || !engine::Resources::LoadTemplate("Prefabs/Levels/" + name)) return false;
  if (root->transform().childCount() > 0)
    root->transform().GetChild(0)->gameObject().SetActive(false);
  ui.LevelMove();
  if (!ui.LevelLoad(name)) return false;
  GameManager::Instance().state.nowLevel = world;
  return true;
}

}  // namespace worlds

void WorldSelect::Reflect(engine::TypeBuilder<WorldSelect>&) {}

void WorldSelect::OnCreate() {
  const auto& cfgs = GameCfgMgr::Instance().cfgs;
  const int world = cfgs.empty() ? 1 : worlds::WorldOf(cfgs.front());
  // Set before the early return below, so it also holds when the nested world is already the right
  // one.
  GameManager::Instance().state.nowLevel = world;
  engine::Transform& root = transform();
  const std::string wanted = worlds::TemplateName(world);
  engine::Transform* shown = root.childCount() > 0 ? root.GetChild(0) : nullptr;
  if (shown && shown->gameObject().name.rfind(wanted, 0) == 0) return;
  // Switched off first, the nested world's components are never created.
  if (shown) shown->gameObject().SetActive(false);
  UiManager& ui = UiManager::Instance();
  ui.LevelMove();
  ui.LevelLoad(wanted);
}

QUARRY_COMPONENT(WorldSelect);
