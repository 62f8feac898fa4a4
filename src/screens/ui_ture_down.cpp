/*
 * Drives the button through a cycle of press, wait and return, linked by two one-shot timers and
 * the flag isTurnedDown. The flag rises when the first timer fires, not at the press, so OnUpdate
 * does not look for items before then.
 */
#include "screens/ui_ture_down.h"

#include <any>

#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/timer_mgr.h"

QUARRY_COMPONENT(UITureDown);

namespace {
constexpr float kTurnDownSeconds = 1.5f;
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
      {EEventType::LevelTurnDown, engine::Handle<engine::GameObject>(&gameObject())});
  // The callback may run after this component is gone; the handle then yields null and nothing
  // happens.
  engine::Handle<UITureDown> self(this);
  TimerMgr::Instance().OneShot("UITureDown", kTurnDownSeconds, [self] {
    if (UITureDown* panel = self.get()) panel->isTurnedDown = true;
  });
  ShowButton(false);
}

void UITureDown::OnUpdate() {
  if (!isTurnedDown) return;
  const engine::World& world = gameObject().world();
  if (world.FindWithTag("PlayerProp") || world.FindWithTag("EnemyProp")) return;
  EventManager::Instance().DispatchEvent({EEventType::LevelTurnUp, std::any{}});
  // Cleared at once, or the next update would announce LevelTurnUp again and start another timer.
  isTurnedDown = false;
  engine::Handle<UITureDown> self(this);
  TimerMgr::Instance().OneShot("DisplayTurnDownButton", kReturnSeconds, [self] {
    if (UITureDown* panel = self.get()) panel->ShowButton(true);
  });
}
