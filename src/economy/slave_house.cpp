#include "economy/slave_house.h"

#include <string>

#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "economy/slave_house_payment.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/time/time.h"

QUARRY_COMPONENT(SlaveHouse);

namespace {
constexpr const char* kPanelName = "UISlaveHouse";

void SetChildActive(engine::Transform& t, int index, bool on) {
  if (engine::Transform* c = t.GetChild(index)) c->gameObject().SetActive(on);
}
}  // namespace

void SlaveHouse::Reflect(engine::TypeBuilder<SlaveHouse>& t) {
  t.Field("curLevel", &SlaveHouse::curLevel)
      .Field("price", &SlaveHouse::price)
      .Field("buyState", &SlaveHouse::buyState)
      .Field("pauseTime", &SlaveHouse::pauseTime);
  t.Method("DisplayEffect", &SlaveHouse::DisplayEffect);
}

void SlaveHouse::InIt(int newPrice, Level1* level) {
  price = newPrice;
  curLevel = level;
  if (buyState && price > 0) Lock();
  ShowPrice();
  DisplayEffect();
}

void SlaveHouse::DisplayEffect() {
  if (price != 0 || buyState) return;
  buyState = true;
  if (engine::Collider* solid = SolidCollider()) solid->SetEnabled(true);
  SetChildActive(transform(), 0, true);
  SetChildActive(transform(), 1, false);
}

void SlaveHouse::Lock() {
  buyState = false;
  if (engine::Collider* solid = SolidCollider()) solid->SetEnabled(false);
  SetChildActive(transform(), 0, false);
  SetChildActive(transform(), 1, true);
}

engine::Collider* SlaveHouse::SolidCollider() const {
  for (auto* box : gameObject().GetComponents<engine::BoxCollider>())
    if (!box->isTrigger) return box;
  return nullptr;
}

void SlaveHouse::ShowPrice() {
  engine::Transform* sign = transform().GetChild(1);
  if (!sign) return;
  if (auto* text = sign->gameObject().GetComponentInChildren<engine::WorldText>(true))
    text->SetText(std::to_string(price));
}

void SlaveHouse::OpenPanel() {
  UiManager& ui = UiManager::Instance();
  if (!ui.Load(kPanelName, curLevel.get())) return;
  if (!ui.GetUIList().empty()) uiSlaveHouse = ui.GetUIList().back();
}

void SlaveHouse::OnStart() {
  ShowPrice();
  gainEffect = payment::FindCoinEffect();
  DisplayEffect();
}

void SlaveHouse::OnFixedUpdate() {
  DisplayEffect();
}

void SlaveHouse::OnOverlapBegin(engine::Collider& other) {
  if (price > 0 || !buyState || !other.gameObject().CompareTag("Player")) return;
  OpenPanel();
}

void SlaveHouse::OnOverlapStay(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || price <= 0) return;
  if (!payment::JoystickAtRest()) return;
  if (timer < pauseTime) {
    timer += engine::Time::deltaTime();
    return;
  }
  int& money = GameManager::Instance().money;
  if (money < 1 || buyState) return;
  const int step = payment::StepSize(price, money, buySpeed);
  payment::Pay(gainEffect.get(), step, transform().position());
  price -= step;
  ShowPrice();
  DisplayEffect();
  timer = 0.0f;
  if (price == 0 && buyState) OpenPanel();
}
