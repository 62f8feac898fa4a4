// Start-up component: initialises analytics, registers the periodic
// interstitial request and advances the timer service every frame.
#pragma once

#include "platform/scene/scene.h"

class GameInit : public engine::Component {
 public:
  static constexpr int kExecutionOrder = -90;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
};
