// The settings panel, opened from the pause menu: music and effect switches,
// and the camera's shake and the phone's vibration on rewards.
// A tap flips a switch, writes the volume file at once (through the save
// manager) and sets the sound service's level, so the change is heard now and
// kept for the next start.
#pragma once

#include <string>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class UISettings : public engine::Component {
 public:
  engine::Handle<engine::Text> musicText;
  engine::Handle<engine::Text> effectText;
  engine::Handle<engine::Image> musicImage;
  engine::Handle<engine::Image> effectImage;
  engine::Handle<engine::Text> shakeText;
  engine::Handle<engine::Text> hapticsText;
  engine::Handle<engine::Image> shakeImage;
  engine::Handle<engine::Image> hapticsImage;

  static void Reflect(engine::TypeBuilder<UISettings>& t);
  void MusicButton();
  void EffectButton();
  void ShakeButton();
  void HapticsButton();
  void CloseButton();
  void OnStart() override;

  // The caption of a switch: "MUSIC: ON".
  static std::string Caption(const std::string& what, bool on);

 private:
  void Show();
};

// Esc opens the pause menu, and closes it (or the settings panel over it, or
// the hiring panel) again. Sits on the pause button of the HUD.
class UIPauseKey : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<UIPauseKey>&) {}
  void OnUpdate() override;
};
