#include "screens/ui_in_it.h"

#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/sound_clips.h"
#include "core/sound_mgr.h"
#include "core/timer_mgr.h"
#include "core/ui_manager.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "saves/game_cfg_mgr.h"

QUARRY_COMPONENT(UiInIt);

void UiInIt::Reflect(engine::TypeBuilder<UiInIt>& t) {
  t.Method("ClearSave", &UiInIt::ClearSave)
      .Method("Money", &UiInIt::Money)
      .Method("SpeedUp", &UiInIt::SpeedUp)
      .Method("SlowDown", &UiInIt::SlowDown);
}

void UiInIt::OnCreate() {
  uIRoot = engine::Find("UICanvas");
  levelRoot = engine::Find("Level");
  UiManager::Instance().InIt(uIRoot.get(), levelRoot.get());
  engine::World& world = gameObject().world();
  world.DontDestroyOnLoad(uIRoot.get());
  world.DontDestroyOnLoad(levelRoot.get());
  SoundMgr& sound = SoundMgr::Instance();
  // The first read of the switches is what loads both save files.
  GameCfgMgr& settings = GameCfgMgr::Instance();
  const bool musicOn = settings.MusicOn();
  sound.Set(uIRoot.get(), musicOn, settings.EffectOn());
  // A first run has no volume file (nor has a run whose file could not be
  // read): sound starts on, and the file is written so the settings panel
  // shows what plays.
  if (GameCfgMgr& cfg = GameCfgMgr::Instance(); cfg.volumeStartsOver()) {
    cfg.SetMusicOn(true);
    cfg.SetEffectOn(true);
  }
  // A switch that is on plays at the quiet level, one that is off is silent.
  sound.ApplySwitches(settings.MusicOn(), settings.EffectOn());
  if (!sound.IsPlayMusic()) sound.PlayMusic(SoundClips::kMusic);
  engine::Button::SetClickObserver([](engine::Button&, bool accepted) {
    SoundClips::Play(accepted ? SoundClips::kButton : SoundClips::kRefuse);
  });
  GameManager::Instance().InIt();
  engine::Time::SetTargetFrameRate(60);
}

void UiInIt::OnStart() {
  TimerMgr::Instance().Repeated("CycleSave", saveTimer, [] {
    // "Saved" is logged by the write itself, once it has succeeded.
    EventManager::Instance().DispatchEvent(EventDate::Event(EEventType::SaveEvent, {}));
  });
}

void UiInIt::OnUpdate() {
  using engine::Input::GetKeyDown;
  if (devKeys) {
    if (GetKeyDown(engine::Key::Alpha1)) ClearSave();
    if (GetKeyDown(engine::Key::Alpha2)) Money();
    if (GetKeyDown(engine::Key::Alpha3)) SpeedUp();
    if (GetKeyDown(engine::Key::Alpha4)) SlowDown();
  }
  GameManager& gm = GameManager::Instance();
  if (gm.gameSwitch) gm.state.worldTime += engine::Time::deltaTime();
  EventManager::Instance().Update();
  TimerMgr::Instance().Update();
  GameCfgMgr::Instance().CollectBackgroundSave();
}

void UiInIt::ClearSave() {
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  // With no saved game there is nothing to replace: the file is written with
  // the empty list, so it holds no progress either way.
  if (!mgr.cfgs.empty()) mgr.cfgs[0] = GameCfg();
  mgr.GameSave();
}

void UiInIt::Money() {
  GameManager::Instance().state.wallet.Credit(9999);
}

void UiInIt::SpeedUp() {
  engine::Time::SetTimeScale(engine::Time::timeScale() == 1.0f ? 5.0f : 1.0f);
}

void UiInIt::SlowDown() {
  engine::Time::SetTimeScale(engine::Time::timeScale() == 1.0f ? 0.1f : 1.0f);
}
