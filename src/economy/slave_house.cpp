/*
 * Collects the price of the worker house and opens the hiring panel once it is paid. OnOverlapStay
 * lowers the price by instalments, DisplayEffect turns a price of 0 into the unlocked state, and
 * OnOverlapBegin opens the panel on later visits. The level given to InIt is the one handed to the
 * panel.
 */
#include "economy/slave_house.h"

#include "core/ui_manager.h"
#include "economy/slave_house_payment.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "platform/physics/physics.h"

QUARRY_COMPONENT(SlaveHouse);

namespace {
constexpr const char* kPanelName = "UISlaveHouse";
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
  payment::SetChildActive(transform(), 0, true);
  payment::SetChildActive(transform(), 1, false);
}

void SlaveHouse::Lock() {
  buyState = false;
  if (engine::Collider* solid = SolidCollider()) solid->SetEnabled(false);
  payment::SetChildActive(transform(), 0, false);
  payment::SetChildActive(transform(), 1, true);
}

engine::Collider* SlaveHouse::SolidCollider() const {
  return payment::SolidCollider(gameObject());
}

void SlaveHouse::ShowPrice() {
  payment::ShowPrice(transform(), price);
}

void SlaveHouse::OpenPanel() {
  UiManager& ui = UiManager::Instance();
  if (!ui.Load(kPanelName, curLevel.get())) return;
  // The last entry of the UI list is taken as the panel just loaded; when loading fails, the
  // earlier handle is kept.
  if (!ui.GetUIList().empty()) uiSlaveHouse = ui.GetUIList().back();
}

void SlaveHouse::OnStart() {
  ShowPrice();
  gainEffect = payment::FindCoinEffect();
  DisplayEffect();
}

// Catches a price that reached 0 without an instalment, for instance one written straight into the
// field.
void SlaveHouse::OnFixedUpdate() {
  DisplayEffect();
}

void SlaveHouse::OnOverlapBegin(engine::Collider& other) {
  if (price > 0 || !buyState || !other.gameObject().CompareTag("Player")) return;
  OpenPanel();
}

void SlaveHouse::OnOverlapStay(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || price <= 0) return;
  if (!payment::InstalmentDue(timer, pauseTime) || buyState) return;
  if (!payment::PayInstalment(price, timer, buySpeed, gainEffect.get(), transform().position()))
    return;
  ShowPrice();
  DisplayEffect();
  // The player is already inside at this moment, so no new overlap begins and the panel has to be
  // opened here. DisplayEffect must run first, because it sets buyState.
  if (price == 0 && buyState) OpenPanel();
}
