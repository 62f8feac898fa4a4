#include "economy/passageway.h"

#include "core/ui_manager.h"
#include "economy/slave_house_payment.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "platform/physics/physics.h"
#include "screens/ui_panels.h"

QUARRY_COMPONENT(Passageway);

void Passageway::Reflect(engine::TypeBuilder<Passageway>& t) {
  t.Field("price", &Passageway::price)
      .Field("buyState", &Passageway::buyState)
      .Field("pauseTime", &Passageway::pauseTime)
      .Field("nextLevel", &Passageway::nextLevel);
  t.Method("DisappearEffect", &Passageway::DisappearEffect);
}

void Passageway::InIt(int newPrice) {
  price = newPrice;
  if (buyState && price > 0) Close();
  ShowPrice();
  DisappearEffect();
}

void Passageway::DisappearEffect() {
  if (price != 0 || buyState) return;
  // Set first: the next level's set-up may walk back through this chain.
  buyState = true;
  SetUpNextLevel();
  payment::SetChildActive(transform(), 0, false);
  payment::SetChildActive(transform(), 1, false);
  if (engine::Collider* solid = SolidCollider()) solid->SetEnabled(false);
}

void Passageway::SetUpNextLevel() {
  engine::GameObject* next = nextLevel.get();
  if (!next) return;
  next->SetActive(true);
  // Without any save the level lays itself out as a fresh one.
  if (Level1* level = next->GetComponent<Level1>()) level->LevelInIt();
}

void Passageway::Close() {
  buyState = false;
  payment::SetChildActive(transform(), 0, true);
  payment::SetChildActive(transform(), 1, true);
  if (engine::Collider* solid = SolidCollider()) solid->SetEnabled(true);
  if (engine::GameObject* next = nextLevel.get()) next->SetActive(false);
}

engine::Collider* Passageway::SolidCollider() const {
  return payment::SolidCollider(gameObject());
}

void Passageway::ShowPrice() {
  payment::ShowPrice(transform(), price);
}

void Passageway::OnStart() {
  ShowPrice();
  gainEffect = payment::FindCoinEffect();
  DisappearEffect();
}

void Passageway::OnFixedUpdate() {
  DisappearEffect();
}

void Passageway::OnOverlapStay(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || price <= 0) return;
  if (!payment::InstalmentDue(timer, pauseTime)) return;
  if (!payment::PayInstalment(price, timer, buySpeed, gainEffect.get(), transform().position()))
    return;
  // Paying off the last passageway of the chain finishes the world.
  if (price == 0 && !nextLevel) UIWinPanel::Open();
  ShowPrice();
  DisappearEffect();
}
