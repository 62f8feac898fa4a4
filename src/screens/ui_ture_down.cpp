/*
 * Takes a button through one cycle. The press dispatches LevelTureDown and starts a timer that
 * raises `isTureDown`; OnUpdate then waits until neither item tag is found, dispatches LevelTureUp
 * and starts the timer that shows the button again. Both timers hold a handle, so a component
 * destroyed meanwhile is skipped.
 */
#include "screens/ui_ture_down.h"

#include <any>

#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/timer_mgr.h"

QUARRY_COMPONENT(UITureDown);

namespace {
constexpr float kTureDownSeconds = 1.5f;
constexpr float kReturnSeconds = 2.0f;
}  // namespace

void UITureDown::Reflect(engine::TypeBuilder<UITureDown>& t) {
  t.Method("TureDownButton", &UITureDown::TureDownButton);
}

void UITureDown::ShowButton(bool shown) {
  if (gameObject().transform().childCount() == 0) return;
  gameObject().transform().GetChild(0)->gameObject().SetActive(shown);
}

void UITureDown::TureDownButton() {
  if (!GameManager::Instance().gameSwitch) return;
  EventManager::Instance().DispatchEvent(
      {EEventType::LevelTureDown, engine::Handle<engine::GameObject>(&gameObject())});
  engine::Handle<UITureDown> self(this);
  TimerMgr::Instance().OneShot("UITureDown", kTureDownSeconds, [self] {
    if (UITureDown* panel = self.get()) panel->isTureDown = true;
  });
  ShowButton(false);
}

void UITureDown::OnUpdate() {
  if (!isTureDown) return;
  const engine::World& world = gameObject().world();
  // One object with either tag is enough to wait another frame.
  if (world.FindWithTag("PlayerProp") || world.FindWithTag("EnemyProp")) return;
  EventManager::Instance().DispatchEvent({EEventType::LevelTureUp, std::any{}});
  // Lowered at once, so LevelTureUp goes out once per turn-down.
  isTureDown = false;
  engine::Handle<UITureDown> self(this);
  TimerMgr::Instance().OneShot("DisplayTureDownButton", kReturnSeconds, [self] {
    if (UITureDown* panel = self.get()) panel->ShowButton(true);
  });
}
