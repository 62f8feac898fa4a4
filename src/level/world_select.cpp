#include "level/world_select.h"

#include <string>

#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "persistence/game_cfg_mgr.h"
#include "platform/resources/resources.h"
#include "screens/ui_panels.h"

namespace worlds {

int WorldOfLevelId(int id) {
  if (id < 1) return 1;
  const int w = (id - 1) / kIdsPerWorld + 1;
  return w > screens::kLevelCount ? 1 : w;
}

int WorldOf(const GameCfg& save) {
  for (const auto& entry : save.levelsDate) return WorldOfLevelId(entry.first);
  return 1;
}

bool ShowWorld(int world) {
  UiManager& ui = UiManager::Instance();
  engine::GameObject* root = ui.levelsRoot.get();
  const std::string name = screens::LevelName(world);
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
  GameManager::Instance().state.nowLevel = world;
  engine::Transform& root = transform();
  const std::string wanted = screens::LevelName(world);
  engine::Transform* shown = root.childCount() > 0 ? root.GetChild(0) : nullptr;
  if (shown && shown->gameObject().name.rfind(wanted, 0) == 0) return;
  // Switched off first, the nested world's components are never created.
  if (shown) shown->gameObject().SetActive(false);
  UiManager& ui = UiManager::Instance();
  ui.LevelMove();
  ui.LevelLoad(wanted);
}

QUARRY_COMPONENT(WorldSelect);
