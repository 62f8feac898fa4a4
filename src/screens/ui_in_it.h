// Start-up component of the game scene: hands the UI and level roots to the
// loader, sets up sound and the shared templates, fixes the frame rate,
// registers the periodic save, and every frame checks the development keys,
// pumps the event bus and then advances the timer service.
#pragma once

#include "platform/scene/scene.h"

class UiInIt : public engine::Component {
 public:
  static constexpr int kExecutionOrder = -100;

  // The digit keys 1 to 4 act only when this is set (the --dev-keys flag):
  // key 1 wipes the save without asking.
  static inline bool devKeys = false;

  // Development keys 1 to 4, also callable from controls.
  // Replaces the first saved game with an empty one and writes the save file.
  void ClearSave();
  // Adds 9999 money.
  void Money();
  // Time scale 5 from exactly 1, otherwise back to 1.
  void SpeedUp();
  // Time scale 0.1 from exactly 1, otherwise back to 1.
  void SlowDown();

  static void Reflect(engine::TypeBuilder<UiInIt>& t);
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  engine::Handle<engine::GameObject> uIRoot;
  engine::Handle<engine::GameObject> levelRoot;
  float saveTimer = 10.0f;
};
