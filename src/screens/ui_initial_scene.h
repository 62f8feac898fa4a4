// The loading screen: loads the game scene in the background, holds it back
// until it is loaded, lets a percentage counter run up to 100 one step per
// frame, and only then lets the engine switch to it.
#pragma once

#include <memory>

#include "platform/scene/scene.h"

// The counter of one load, advanced once per frame with the load's progress
// (0..1, where 0.9 means loaded and waiting for activation).
class LoadingCounter {
 public:
  // One step; true once the counter has reached 100 and a frame has been
  // shown at 100, so the scene may be activated.
  bool Step(float progress);
  int displayed() const { return displayed_; }
  int target() const { return target_; }

 private:
  int displayed_ = 0;
  int target_ = 0;
  bool loaded_ = false;
};

class UIInitialScene : public engine::Component {
 public:
  static constexpr int kGameScene = 1;

  static void Reflect(engine::TypeBuilder<UIInitialScene>& t);

  // Loads `scene` and counts up while it loads; resumed once per frame.
  engine::Routine StartLoading(int scene);
  // Counts up against a load already under way, then allows its activation.
  engine::Routine CountUp(std::shared_ptr<engine::SceneLoad> load);
  void LoadGameMethod();
  void StartGameButton() {}

  // The percentage on screen, 0..100: the furthest of the running counts.
  int percent() const { return percent_; }
  // A count has reached 100 and let its scene in: the next frame is that scene's.
  bool handedOver() const { return handedOver_; }

  void OnStart() override;

 private:
  int percent_ = 0;
  bool handedOver_ = false;
};
