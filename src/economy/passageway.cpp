#include "economy/passageway.h"

#include <string>

#include "core/game_manager.h"
#include "economy/slave_house_payment.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/time/time.h"

QUARRY_COMPONENT(Passageway);

namespace {
void SetChildActive(engine::Transform& t, int index, bool on) {
  if (engine::Transform* c = t.GetChild(index)) c->gameObject().SetActive(on);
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
  if (buyState && price > 0) Close();
  ShowPrice();
  DisappearEffect();
}

void Passageway::DisappearEffect() {
  if (price != 0 || buyState) return;
  // Set first: the next level's set-up may walk back through this chain.
  buyState = true;
  SetUpNextLevel();
  SetChildActive(transform(), 0, false);
  SetChildActive(transform(), 1, false);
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
  SetChildActive(transform(), 0, true);
  SetChildActive(transform(), 1, true);
  if (engine::Collider* solid = SolidCollider()) solid->SetEnabled(true);
  if (engine::GameObject* next = nextLevel.get()) next->SetActive(false);
}

engine::Collider* Passageway::SolidCollider() const {
  for (auto* box : gameObject().GetComponents<engine::BoxCollider>())
    if (!box->isTrigger) return box;
  return nullptr;
}

void Passageway::ShowPrice() {
  engine::Transform* sign = transform().GetChild(1);
  if (!sign) return;
  if (auto* text = sign->gameObject().GetComponentInChildren<engine::WorldText>(true))
    text->SetText(std::to_string(price));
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
  if (!payment::JoystickAtRest()) return;
  if (timer < pauseTime) {
    timer += engine::Time::deltaTime();
    return;
  }
  int& money = GameManager::Instance().money;
  if (money < 1) return;
  const int step = payment::StepSize(price, money, buySpeed);
  payment::Pay(gainEffect.get(), step, transform().position());
  price -= step;
  ShowPrice();
  DisappearEffect();
  timer = 0.0f;
}
