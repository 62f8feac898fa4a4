// The "While you were away" panel: what the workers earned while the game was
// closed (already paid), and an offer to double it by watching a rewarded
// video. The doubling is paid only once the video reports its reward; a video
// that is not ready yet leaves the offer waiting.
#pragma once

#include <cstdint>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class UIAwayPanel : public engine::Component {
 public:
  engine::Handle<engine::Text> amountText;  // "+1234"
  engine::Handle<engine::Text> awayText;    // how long, and by whom
  engine::Handle<engine::Button> doubleButton;
  engine::Handle<engine::Text> doubleLabel;

  static void Reflect(engine::TypeBuilder<UIAwayPanel>& t);

  // Opens the panel for `earned` coins over `seconds` away; false when the
  // loader refuses (no template, no UI root).
  static bool Offer(int earned, int64_t seconds);

  void CollectButton();
  void DoubleButton();

  void OnStart() override;
  void OnUpdate() override;

  int Earned() const { return earned; }
  bool Doubled() const { return doubled; }
  bool WaitingForVideo() const { return waiting; }

 private:
  void Show();
  int earned = 0;
  int64_t seconds = 0;
  bool waiting = false;
  bool doubled = false;
  int rewardsBefore = 0;
  float closedFor = 0.0f;
};
