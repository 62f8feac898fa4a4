#include "economy/passageway.h"

#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "economy/slave_house_payment.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "platform/physics/physics.h"

QUARRY_COMPONENT(Passageway);

namespace {

// The win panel, opened by name through the screen loader (the panels sit
// above the economy).
void OpenWinPanel() {
  UiManager::Instance().Load("UIWinPanel", nullptr);
}

}  // namespace

void Passageway::Reflect(engine::TypeBuilder<Passageway>& t) {
  t.Field("price", &Passageway::price)
      .Field("buyState", &Passageway::buyState)
      .Field("pauseTime", &Passageway::pauseTime)
      .Field("nextLevel", &Passageway::nextLevel);
  t.Method("DisappearEffect", &Passageway::DisappearEffect);
}

void Passageway::InIt(int newPrice) {
  price = newPrice;
  // A price of 0 on an open passageway changes nothing: it stays open and the next level is not
  // set up again.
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

// Mirrors DisappearEffect, but only switches the next level's root off; what LevelInIt laid out is
// not undone here.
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

void Passageway::OnCreate() {
  startingPrice_ = price;
}

void Passageway::Reset() {
  Close();
  if (startingPrice_ >= 0) price = startingPrice_;
  ShowPrice();
}

void Passageway::OnStart() {
  ShowPrice();
  gainEffect = payment::FindCoinEffect();
  DisappearEffect();
}

void Passageway::OnFixedUpdate() {
  DisappearEffect();
  // A finished world offers the way on whenever it is played: after a start
  // or a load of a save made once the last passageway was paid, the win
  // panel comes back (it stops the game, so this asks once).
  if (buyState && price == 0 && !nextLevel && GameManager::Instance().gameSwitch) OpenWinPanel();
}

void Passageway::OnOverlapStay(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || price <= 0) return;
  if (!payment::InstalmentDue(timer, pauseTime)) return;
  if (!payment::PayInstalment(price, timer, buySpeed, gainEffect.get(), transform().position()))
    return;
  // Paying off the last passageway of the chain finishes the world.
  if (price == 0 && !nextLevel) OpenWinPanel();
  ShowPrice();
  DisappearEffect();
}
