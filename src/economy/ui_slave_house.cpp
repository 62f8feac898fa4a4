/*
 * Fills a viewport with one row per worker slot, cloned from a template, and turns a row's
 * purchase event into a hire or an upgrade on the level. The level arrives through the binder
 * below and has to be set before OnStart builds the rows, or they show grade 0. After a purchase
 * the existing rows are refreshed in place instead of being rebuilt. The purchase listener is held
 * from OnCreate to OnDestroy.
 */
#include "economy/ui_slave_house.h"

#include <vector>

#include "characters/player.h"
#include "characters/ui_joystick.h"
#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "economy/buy_prop_ui_ctr.h"
#include "economy/hiring.h"
#include "economy/slave_house_payment.h"
#include "level/level1.h"
#include "platform/tween/tween.h"

QUARRY_COMPONENT(UISlaveHouse);

namespace {

constexpr float kPopSeconds = 0.5f;

// The loader hands the panel its level when it opens it.
const bool kBinderRegistered = [] {
  UiManager::SetLevelBinder("UISlaveHouse", [](engine::GameObject& screen, Level1* level) {
    if (auto* panel = screen.GetComponent<UISlaveHouse>()) panel->InIt(level);
  });
  return true;
}();

}  // namespace

void UISlaveHouse::Reflect(engine::TypeBuilder<UISlaveHouse>& t) {
  (void)kBinderRegistered;
  t.Field("curLevel", &UISlaveHouse::curLevel)
      .Field("slaveUI", &UISlaveHouse::slaveUI)
      .Field("slaveViewport", &UISlaveHouse::slaveViewport);
  t.Method("DisplayInIt", &UISlaveHouse::DisplayInIt);
  t.Method("UpdateButton", &UISlaveHouse::UpdateButton);
  t.Method("DestroyButton", &UISlaveHouse::DestroyButton);
}

void UISlaveHouse::InIt(Level1* level) {
  curLevel = level;
}

void UISlaveHouse::OnCreate() {
  EventManager::Instance().AddListener(EEventType::BuySlaveButtonEvent,
                                       EventListener(this, &UISlaveHouse::BuySlaveButtonEvent));
}

// Must name the same object and method pair that OnCreate registered, so that the bus keeps no
// listener to a destroyed panel.
void UISlaveHouse::OnDestroy() {
  EventManager::Instance().DeleteListener(EEventType::BuySlaveButtonEvent,
                                          EventListener(this, &UISlaveHouse::BuySlaveButtonEvent));
  engine::Tween::Kill(transform());
}

void UISlaveHouse::OnStart() {
  DisplayInIt();
  // Read before the scale is zeroed, so the pop ends at whatever size the panel was authored with.
  const glm::vec3 scale = transform().localScale();
  transform().SetLocalScale(glm::vec3(0.0f));
  engine::Tween::LocalScale(transform(), scale, kPopSeconds);
}

void UISlaveHouse::OnUpdate() {
  // Repeated every frame, since a finger still on the screen could move the stick again after a
  // single reset.
  if (UIJoystick* joystick = payment::FindJoystick()) joystick->SetZero();
}

void UISlaveHouse::DisplayInIt() {
  engine::GameObject* viewport = slaveViewport.get();
  engine::GameObject* row = slaveUI.get();
  if (!viewport) return;
  // Copied: destroying detaches nothing before the end of the frame, but the
  // new rows join the same list.
  const std::vector<engine::Transform*> old = viewport->transform().children();
  for (engine::Transform* child : old) {
    if (&child->gameObject() == row) continue;  // a template kept among the rows
    // Hidden at once so the old rows neither show nor count until they go.
    child->gameObject().SetActive(false);
    engine::Destroy(&child->gameObject());
  }
  if (!row) return;
  Level1* level = curLevel.get();
  const std::vector<engine::GameObject*> workers =
      level ? level->Workers() : std::vector<engine::GameObject*>{};
  // Rows and workers are matched by index. With two workers, rows 0 and 1 get those workers'
  // grades and rows 2 and 3 get grade 0.
  for (int id = 0; id < kSlotCount; ++id) {
    int grade = 0;
    if (static_cast<int>(workers.size()) > id)
      if (auto* p = workers[id]->GetComponent<Player>()) grade = p->curAttribute.CurGrade();
    engine::GameObject* clone = engine::Instantiate(row, &viewport->transform());
    if (!clone) continue;
    if (auto* ctr = clone->GetComponent<BuyPropUICtr>()) ctr->SetData(id, grade, level);
    clone->SetActive(true);
  }
}

// The slot is compared with the current head count. With two workers, slot 1 upgrades workers[1],
// while slot 2 or 3 hires (2 < 3, 2 < 4). HireWorker is not told the slot, so pressing either
// empty row adds one worker. A negative slot does nothing.
void UISlaveHouse::BuySlaveButtonEvent(const EventDate::Event& evt) {
  const int* slot = evt.DataAs<int>();
  Level1* level = curLevel.get();
  if (!slot || !level) return;
  const std::vector<engine::GameObject*> workers = level->Workers();
  // Paid at the press (BuyPropUICtr::ButtonEvent).
  if (static_cast<int>(workers.size()) < *slot + 1) {
    HireWorker(*level);
  } else if (*slot >= 0) {
    if (auto* p = workers[*slot]->GetComponent<Player>()) hiring::Upgrade(*p, 0);
  }
  UpdateButton();
}

void UISlaveHouse::HireWorker(Level1& level) {
  hiring::Hire(level, 0);
}

void UISlaveHouse::UpdateButton() {
  engine::GameObject* viewport = slaveViewport.get();
  if (!viewport) return;
  for (engine::Transform* child : viewport->transform().children()) {
    // After a rebuild the old rows stay in the child list until the frame ends, so they are passed
    // over here.
    if (child->gameObject().destroyPending()) continue;
    if (auto* ctr = child->gameObject().GetComponent<BuyPropUICtr>()) ctr->Refresh();
  }
}

void UISlaveHouse::DestroyButton() {
  UiManager::Instance().Move(&gameObject());
}
