// The fixed panels of the game scene: the start panel, the pause menu, the
// game-over panel and the win panel. Each sits on the root of a screen
// template ("Prefabs/Uis/<name>") whose buttons are bound to these
// operations; each closes itself through the screen loader, so a panel must
// be opened through it (see ScreenOpener) to be able to leave.
#pragma once

#include <string>

#include "platform/scene/scene.h"

namespace screens {
// The template name of a level number: "Level" followed by the number.
std::string LevelName(int levelNumber);
// The level after `levelNumber`: one more, back to 1 after the last one.
int NextLevelNumber(int levelNumber);
constexpr int kLevelCount = 3;
}  // namespace screens

class UIGameStart : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<UIGameStart>& t);
  // Normal speed at once; the game switch comes on 0.1 s later.
  void StartGameButton();
  void OnStart() override;
};

class UIMenu : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<UIMenu>& t);
  void RetureGameButton();
  void SaveGameButton();
  void LoadGameButton();
  void ExitGame();
  // The game stands still while the menu is open.
  void OnStart() override;
};

class UIGameOver : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<UIGameOver>& t);
  // Replaces the current level with a fresh copy of it.
  void ContinueGameButton();
  void ExitGame();
  void OnStart() override;
};

class UIWinPanel : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<UIWinPanel>& t);
  // Moves on to the next level (after the last one, back to the first).
  void NextLevelButton();
  void ExitGame();
  // Shows the celebration effect in front of the main camera.
  void OnStart() override;

  // The celebration template when the game settings hold none.
  static constexpr const char* kPassEffectPath = "Prefabs/Uis/Effects/PassEffect";
};
