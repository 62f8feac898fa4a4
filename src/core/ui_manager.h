// The screen and level loader: clones screens ("Prefabs/Uis/<name>") under the
// UI root and level templates ("Prefabs/Levels/<name>") under the level root,
// and keeps the screens it opened, oldest first, so that a screen is never
// opened twice on top of itself and only the screen on top can be closed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "platform/scene/scene.h"

class Level1;

class UiManager : public Singleton<UiManager> {
 public:
  // False, and nothing changed, when either root is missing.
  bool InIt(engine::GameObject* uiRoot, engine::GameObject* levelRoot);
  // Opens the screen `uiName` under the UI root. False when it has no
  // template, when a screen of that name is already on top, or without a UI root.
  bool Load(const std::string& uiName, Level1* level);
  // Closes `ui` when it is the screen on top; anything else stays as it is.
  void Move(engine::GameObject* ui);
  bool LevelLoad(const std::string& levelName);
  // Destroys the first child of the level root (at the end of the frame).
  bool LevelMove();
  // The live list of open screens.
  std::vector<engine::Handle<engine::GameObject>>& GetUIList();

  // The worker hiring panel learns its level from Load. Its component lives in
  // another subsystem, which registers how the level is handed over.
  using LevelBinder = std::function<void(engine::GameObject& screen, Level1* level)>;
  static void SetLevelBinder(std::string uiName, LevelBinder binder);

  engine::Handle<engine::GameObject> uisRoot;
  engine::Handle<engine::GameObject> levelsRoot;

 private:
  // Forgets screens destroyed by other means: they are no longer open.
  void Prune();
  std::vector<engine::Handle<engine::GameObject>> NowUi;
};
extern template class Singleton<UiManager>;
