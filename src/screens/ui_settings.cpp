/*
 * Turns taps on the settings panel into stored switches, and turns Escape into whatever the panel
 * on top offers as its way out. The switch handlers share one path: invert the value held by
 * GameCfgMgr, then call Show, which reads all four values back. The panel therefore holds no state
 * that could drift from the configuration. UIPauseKey works apart from that, on the panel list of
 * UiManager, and calls the same methods as the panels' buttons.
 */
#include "screens/ui_settings.h"

#include "core/sound_mgr.h"
#include "core/ui_manager.h"
#include "economy/ui_slave_house.h"
#include "level/level1.h"
#include "platform/ads/ads.h"
#include "platform/input/input.h"
#include "saves/game_cfg_mgr.h"
#include "screens/ui_panels.h"

QUARRY_COMPONENT(UISettings);
QUARRY_COMPONENT(UIPauseKey);

namespace {
const glm::vec4 kOnColor{0.33f, 0.72f, 0.3f, 1.0f};
const glm::vec4 kOffColor{0.55f, 0.5f, 0.46f, 1.0f};

void ShowSwitch(const engine::Handle<engine::Text>& text,
                const engine::Handle<engine::Image>& image, const std::string& what, bool on) {
  // Text and image are tested separately, so a template that lacks one of them still shows the
  // other.
  if (engine::Text* t = text.get()) t->SetText(UISettings::Caption(what, on));
  if (engine::Image* i = image.get()) i->color = on ? kOnColor : kOffColor;
}
}  // namespace

void UISettings::Reflect(engine::TypeBuilder<UISettings>& t) {
  t.Field("musicText", &UISettings::musicText)
      .Field("effectText", &UISettings::effectText)
      .Field("musicImage", &UISettings::musicImage)
      .Field("effectImage", &UISettings::effectImage)
      .Field("shakeText", &UISettings::shakeText)
      .Field("hapticsText", &UISettings::hapticsText)
      .Field("shakeImage", &UISettings::shakeImage)
      .Field("hapticsImage", &UISettings::hapticsImage);
  t.Method("MusicButton", &UISettings::MusicButton)
      .Method("EffectButton", &UISettings::EffectButton)
      .Method("ShakeButton", &UISettings::ShakeButton)
      .Method("HapticsButton", &UISettings::HapticsButton)
      .Method("CloseButton", &UISettings::CloseButton);
}

std::string UISettings::Caption(const std::string& what, bool on) {
  return what + (on ? ": ON" : ": OFF");
}

void UISettings::OnStart() {
  Show();
}

void UISettings::MusicButton() {
  GameCfgMgr& cfg = GameCfgMgr::Instance();
  cfg.SetMusicOn(!cfg.MusicOn());
  // Both values go along because ApplySwitches takes the pair; the effect switch is passed as it
  // stands.
  SoundMgr::Instance().ApplySwitches(cfg.MusicOn(), cfg.EffectOn());
  Show();
}

void UISettings::EffectButton() {
  GameCfgMgr& cfg = GameCfgMgr::Instance();
  cfg.SetEffectOn(!cfg.EffectOn());
  SoundMgr::Instance().ApplySwitches(cfg.MusicOn(), cfg.EffectOn());
  Show();
}

void UISettings::ShakeButton() {
  GameCfgMgr& cfg = GameCfgMgr::Instance();
  cfg.SetShakeOn(!cfg.ShakeOn());
  Show();
}

void UISettings::HapticsButton() {
  GameCfgMgr& cfg = GameCfgMgr::Instance();
  cfg.SetHapticsOn(!cfg.HapticsOn());
  Show();
}

void UISettings::CloseButton() {
  UiManager::Instance().Move(&gameObject());
}

void UISettings::Show() {
  const GameCfgMgr& cfg = GameCfgMgr::Instance();
  ShowSwitch(musicText, musicImage, "MUSIC", cfg.MusicOn());
  ShowSwitch(effectText, effectImage, "SOUNDS", cfg.EffectOn());
  ShowSwitch(shakeText, shakeImage, "SHAKE", cfg.ShakeOn());
  ShowSwitch(hapticsText, hapticsImage, "VIBRATION", cfg.HapticsOn());
}

void UIPauseKey::OnUpdate() {
  if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
  UiManager& ui = UiManager::Instance();
  engine::GameObject* top = nullptr;
  // Each live entry overwrites the one before, so the last in the list counts as the top. Entries
  // already waiting for destruction are skipped, or a key press could go to a panel that is on its
  // way out.
  for (auto& h : ui.GetUIList())
    if (h && !h->destroyPending()) top = h.get();
  if (!top) {
    // An advertisement covering the game keeps it; the menu waits.
    if (!engine::AdService::Instance().isFullscreenShowing()) ui.Load("UIMenu", nullptr);
    return;
  }
  // One press closes one panel: with the settings over the menu, the first Escape leaves the menu
  // open and the next one resumes the game.
  if (auto* settings = top->GetComponent<UISettings>()) {
    settings->CloseButton();
  } else if (auto* menu = top->GetComponent<UIMenu>()) {
    menu->RetureGameButton();
  } else if (auto* hiring = top->GetComponent<UISlaveHouse>()) {
    hiring->DestroyButton();
  }
  // Other panels (the start, game-over and win panels) wait for their buttons.
}
