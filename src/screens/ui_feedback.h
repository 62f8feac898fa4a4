// What the HUD tells the player as they play: "+N" (or "-N") beside the money
// counter when money arrives (or goes), a cue when the backpack is full, a
// line saying what to do next (and, once each, what has become possible:
// core/hints.h), a short note when a purchase is refused or something happens
// to the player, and how many blocks of the pit's layer are left. Sits on the
// HUD; its texts are set in the template.
#pragma once

#include <string>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class Player;

class UIFeedback : public engine::Component {
 public:
  engine::Handle<engine::Text> moneyGain;  // "+N" beside the counter
  engine::Handle<engine::Text> hint;       // what to do next
  engine::Handle<engine::Text> toast;      // "BACKPACK FULL!", refusals
  engine::Handle<engine::Image>
      toastPlate;  // under the toast, so the scene behind never shows through
  engine::Handle<engine::Text> blocksLeft;  // what is left of the layer of the mine the miner is at

  // Seconds a "+N" or a toast stays up (fading over its last third).
  static constexpr float kShowSeconds = 1.6f;
  // Money that arrives within this many seconds of the last adds up in one "+N".
  static constexpr float kGainWindow = 0.6f;

  static void Reflect(engine::TypeBuilder<UIFeedback>& t);

  // What the hint says for a player carrying `load` of `capacity` with
  // `delivered` items handed over in the level so far. The first steps are
  // told in the first world only (`firstWorld`); later worlds know them.
  static std::string HintFor(int load, int capacity, int delivered, bool firstWorld = true);
  // Seconds a hint for what comes later stays up.
  static constexpr float kLaterSeconds = 5.0f;
  // The hints (Hints::Id bits) whose moment has come in the running levels.
  static int DueHints();
  // The hint for what comes later on show now (0: none).
  int ShowingLater() const { return laterShowing; }
  // "23 BLOCKS LEFT".
  static std::string BlocksLeftLine(int blocks);

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  int ShownGain() const { return gain; }

 private:
  void ShowToast(const std::string& text, glm::vec4 color);
  void Fade(engine::Text* text, float age);
  Player* FindPlayer();

  engine::Handle<Player> player;
  int lastMoney = 0;
  int gain = 0;
  float gainAge = kShowSeconds;
  float toastAge = kShowSeconds;
  float toastBaseY = 0.0f;
  bool wasFull = false;
  int laterShowing = 0;
  float laterAge = 0.0f;
};
