/*
 * Clones screens and levels from templates under two root objects, which InIt must supply before
 * anything can be opened. Open screens are listed in NowUi with the newest at the back, where Load
 * appends and Move looks for the screen to close. Both prune dead handles first, because they read
 * the name of the last entry through its handle.
 */
#include "core/ui_manager.h"

#include <algorithm>
#include <map>

#include "platform/resources/resources.h"

namespace {
// The map is built on first use, so a binder can be registered even during the static
// initialisation of another source file.
std::map<std::string, UiManager::LevelBinder, std::less<>>& Binders() {
  static std::map<std::string, UiManager::LevelBinder, std::less<>> binders;
  return binders;
}
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.starts_with(prefix);
}
}  // namespace

template class Singleton<UiManager>;

void UiManager::SetLevelBinder(std::string uiName, LevelBinder binder) {
  Binders()[std::move(uiName)] = std::move(binder);
}

bool UiManager::InIt(engine::GameObject* uiRoot, engine::GameObject* levelRoot) {
  if (!uiRoot || !levelRoot) return false;
  uisRoot = uiRoot;
  levelsRoot = levelRoot;
  return true;
}

void UiManager::Prune() {
  std::erase_if(NowUi, [](const engine::Handle<engine::GameObject>& h) { return !h; });
}

bool UiManager::Load(const std::string& uiName, Level1* level) {
  engine::GameObject* tmpl = engine::Resources::LoadTemplate("Prefabs/Uis/" + uiName);
  if (!tmpl) return false;
  Prune();
  // The test is by prefix, so a top screen whose name merely begins with uiName also blocks the
  // load.
  if (!NowUi.empty() && StartsWith(NowUi.back()->name, uiName)) return false;
  engine::GameObject* root = uisRoot.get();
  if (!root) return false;
  engine::GameObject* clone = engine::Instantiate(tmpl, &root->transform());
  if (!clone) return false;
  if (uiName == "UISlaveHouse") {
    auto& binders = Binders();
    // The binder runs before the clone joins NowUi, so GetUIList does not contain the new screen
    // yet.
    if (auto it = binders.find(uiName); it != binders.end() && it->second)
      it->second(*clone, level);
  }
  NowUi.emplace_back(clone);
  return true;
}

void UiManager::Move(engine::GameObject* ui) {
  Prune();
  if (NowUi.empty() || !ui) return;
  if (!StartsWith(NowUi.back()->name, ui->name)) return;
  // A matching name does not prove that this very object was opened here, so the handle is
  // searched for too, and an unlisted object is not destroyed.
  auto it = std::find(NowUi.begin(), NowUi.end(), engine::Handle<engine::GameObject>(ui));
  if (it == NowUi.end()) return;
  NowUi.erase(it);
  engine::Destroy(ui);
}

// Levels already under the root stay there; the new one is added beside them until LevelMove takes
// the first child away.
bool UiManager::LevelLoad(const std::string& levelName) {
  engine::GameObject* tmpl = engine::Resources::LoadTemplate("Prefabs/Levels/" + levelName);
  if (!tmpl) return false;
  engine::GameObject* root = levelsRoot.get();
  if (!root) return false;
  return engine::Instantiate(tmpl, &root->transform()) != nullptr;
}

bool UiManager::LevelMove() {
  engine::GameObject* root = levelsRoot.get();
  if (!root || root->transform().childCount() == 0) return false;
  engine::Destroy(&root->transform().GetChild(0)->gameObject());
  return true;
}

std::vector<engine::Handle<engine::GameObject>>& UiManager::GetUIList() {
  return NowUi;
}
