#include "economy/passageway.h"

#include <string>

#include "core/game_manager.h"
#include "economy/slave_house_payment.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "persistence/game_cfg_mgr.h"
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
  Level1* level = next->GetComponent<Level1>();
  if (!level) return;
  if (!GameCfgMgr::Instance().cfgs.empty()) {
    level->LevelInIt();
    return;
  }
  // No save yet: the level is new and lays itself out on its first frame.
  freshLevel_ = next;
  freshFrame_ = engine::Time::frameCount();
}

void Passageway::Close() {
  buyState = false;
  freshLevel_.reset();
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
  // The level opened without a save has had its first frame by now; if a save
  // made it skip its layout, build it from that save.
  if (freshLevel_ && engine::Time::frameCount() > freshFrame_) {
    engine::GameObject* next = freshLevel_.get();
    freshLevel_.reset();
    Level1* level = next ? next->GetComponent<Level1>() : nullptr;
    if (level && next->activeInHierarchy() && !level->curMineralLayer) level->LevelInIt();
  }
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
