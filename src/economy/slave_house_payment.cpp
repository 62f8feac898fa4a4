/*
 * Meters out a price in small payments while the player stands still. An owner's overlap handler,
 * such as the passageway's, first asks InstalmentDue, which checks the joystick and the pause, and
 * then calls PayInstalment, which charges the wallet, sends a coin flying and lowers the price.
 * Price and timer belong to the owner and come in by reference, so no payment state is kept here.
 */
#include "economy/slave_house_payment.h"

#include <string>

#include "characters/ui_joystick.h"
#include "core/game_manager.h"
#include "core/saturate.h"
#include "core/sound_clips.h"
#include "core/ui_manager.h"
#include "items/ui_display.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/time/time.h"

namespace payment {

namespace {
// Instalments can come every frame; their tick is heard at most this often.
constexpr double kPaymentSoundGap = 0.12;
}  // namespace

int StepSize(int price, int money, int buySpeed) {
  const int twice = SaturatingAdd(buySpeed, buySpeed);
  // With buySpeed 11 the limit is 22: a price of 25 takes a step of 11, and the remaining 14 goes
  // in ones.
  return (price < twice || money < twice) ? 1 : buySpeed;
}

UIJoystick* FindJoystick() {
  engine::GameObject* root = UiManager::Instance().uisRoot.get();
  if (!root) return nullptr;
  if (engine::Transform* first = root->transform().GetChild(0))
    if (auto* j = first->gameObject().GetComponent<UIJoystick>()) return j;
  // The level appends the joystick after the UI root's own children.
  return root->GetComponentInChildren<UIJoystick>(true);
}

bool JoystickAtRest() {
  return ::JoystickAtRest(FindJoystick());
}

UIDisplay* FindCoinEffect() {
  engine::GameObject* obj = engine::Find("UIDisplay");
  return obj ? obj->GetComponent<UIDisplay>() : nullptr;
}

void Pay(UIDisplay* effect, int step, glm::vec3 target) {
  // PayInstalment has charged the wallet before this runs, so a missing effect costs only the
  // picture of the coin.
  if (!effect) return;
  const glm::vec3 from = effect->CounterPosition() + glm::vec3(125.0f, 0.0f, 0.0f);
  glm::vec3 to{0.0f};
  if (engine::Camera* cam = engine::Camera::main()) {
    to = cam->WorldToScreenPoint(target);
    to.z = 0.0f;  // the UI's world space is flat screen pixels
  }
  effect->IconInit(-step, 1, from, to, false, true);
}

bool InstalmentDue(float& timer, float pauseTime) {
  if (!JoystickAtRest()) return false;
  // The call that lifts the timer to pauseTime still returns false; payment starts with the next
  // one. Moving the joystick freezes the timer and does not clear it.
  if (timer < pauseTime) {
    timer += engine::Time::deltaTime();
    return false;
  }
  return true;
}

bool PayInstalment(int& price, float& timer, int buySpeed, UIDisplay* effect, glm::vec3 target) {
  Wallet& wallet = GameManager::Instance().state.wallet;
  const int money = wallet.Balance();
  if (money < 1) return false;
  const int step = StepSize(price, money, buySpeed);
  // Charged before price and timer change, so a refused Spend leaves the owner's values as they
  // were.
  if (!wallet.Spend(step)) return false;
  SoundClips::PlaySpaced(SoundClips::kPayment, kPaymentSoundGap);
  Pay(effect, step, target);
  price -= step;
  timer = 0.0f;
  return true;
}

engine::Collider* SolidCollider(const engine::GameObject& owner) {
  for (auto* box : owner.GetComponents<engine::BoxCollider>())
    if (!box->isTrigger) return box;
  return nullptr;
}

void ShowPrice(engine::Transform& owner, int price) {
  engine::Transform* sign = owner.GetChild(1);
  if (!sign) return;
  if (auto* text = sign->gameObject().GetComponentInChildren<engine::WorldText>(true))
    text->SetText(std::to_string(price));
}

void SetChildActive(engine::Transform& t, int index, bool on) {
  if (engine::Transform* c = t.GetChild(index)) c->gameObject().SetActive(on);
}

}  // namespace payment
