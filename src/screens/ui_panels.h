// The fixed panels of the game scene: the start panel, the pause menu, the
// game-over panel and the win panel. Each sits on the root of a screen
// template ("Prefabs/Uis/<name>") whose buttons are bound to these
// operations; each closes itself through the screen loader, so a panel must
// be opened through it (see ScreenOpener) to be able to leave.
#pragma once

#include <string>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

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

// What the player did in the world just finished, for the win panel.
struct WorldSummary {
  double seconds = 0.0;  // played in the world
  int layers = 0;        // dug out, over all its mines
  int structures = 0;    // finished, sell areas left out
  int workers = 0;
  int earned = 0;  // money earned in the world

  // The world on show now (the levels of the level manager).
  static WorldSummary OfCurrentWorld();
  // "4:05", "1:02:03".
  static std::string TimeText(double seconds);
};

class UIWinPanel : public engine::Component {
 public:
  engine::Handle<engine::Text> titleText;
  engine::Handle<engine::Text> timeText;
  engine::Handle<engine::Text> depthText;
  engine::Handle<engine::Text> structuresText;
  engine::Handle<engine::Text> workersText;
  engine::Handle<engine::Text> earnedText;
  engine::Handle<engine::Text> bonusText;  // what the next world brings
  engine::Handle<engine::Text> nextLabel;  // the caption of the next button

  static void Reflect(engine::TypeBuilder<UIWinPanel>& t);

  // The one way the win panel opens: with the world's summary and the
  // celebration. False when the loader refuses (no template, already on top).
  static bool Open();

  // Moves on to the next level (after the last one, back to the first in a
  // new round, every income raised).
  void NextLevelButton();
  void ExitGame();
  // Shows the celebration effect in front of the main camera and the summary.
  void OnStart() override;
  // Coins on their way to the counter would fly over the panel: they are
  // credited at once instead, for as long as it is up.
  void OnUpdate() override;

  const WorldSummary& Summary() const { return summary; }

  // The celebration template when the game settings hold none.
  static constexpr const char* kPassEffectPath = "Prefabs/Uis/Effects/PassEffect";
  static constexpr const char* kWinSound = "Audio/Win";

 private:
  void ShowSummary();
  WorldSummary summary;
};
