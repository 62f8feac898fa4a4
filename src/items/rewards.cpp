/*
 * Gives feedback for gains through rising texts, coin bursts, camera shakes and vibrations. PopAt
 * starts a RisingText or adds to the last one, and that text moves, fades and destroys itself, so
 * callers have nothing to keep or clean up. Text and burst are skipped when there is no current
 * world.
 */
#include "items/rewards.h"

#include <algorithm>
#include <string>

#include "characters/camera_move.h"
#include "core/feel_switches.h"
#include "core/saturate.h"
#include "platform/haptics/haptics.h"
#include "platform/particles/particles.h"
#include "platform/time/time.h"

QUARRY_COMPONENT(RisingText);

namespace {

const glm::vec4 kGold{1.0f, 0.86f, 0.3f, 1.0f};
const glm::vec4 kInk{0.25f, 0.15f, 0.02f, 1.0f};

// The "+N" still rising from the last place that paid.
engine::Handle<RisingText>& Last() {
  // Being a handle, it reads as null once the text has destroyed itself, and the next payment then
  // starts a new one.
  static engine::Handle<RisingText> last;
  return last;
}

}  // namespace

void RisingText::Reflect(engine::TypeBuilder<RisingText>& t) {
  t.Field("rise", &RisingText::rise)
      .Field("seconds", &RisingText::seconds)
      .Field("amount", &RisingText::amount)
      .Field("origin", &RisingText::origin);
}

void RisingText::Add(int more) {
  amount = SaturatingAdd(amount, more);
  // Height and fade both follow from the age, so the text drops back to its origin and rises
  // again, fully opaque, with the larger sum.
  age = 0.0f;
  if (auto* text = gameObject().GetComponent<engine::WorldText>())
    text->SetText("+" + std::to_string(amount));
}

void RisingText::OnUpdate() {
  age += engine::Time::deltaTime();
  // The share of life passed, held at 1. A life of zero or less ends at the first update. With a
  // rise of 1.2, half the life already gives 1.2 x (1 - 0.25) = 0.9 units.
  const float f = seconds > 0.0f ? std::min(age / seconds, 1.0f) : 1.0f;
  // Quick at first, then slowing, as a thing thrown up.
  transform().SetPosition(origin + glm::vec3(0.0f, rise * (1.0f - (1.0f - f) * (1.0f - f)), 0.0f));
  if (auto* text = gameObject().GetComponent<engine::WorldText>()) {
    // Opaque for the first 60 % of the life, then fading evenly: at f = 0.8 the alpha is 0.5.
    const float fade = f < 0.6f ? 1.0f : 1.0f - (f - 0.6f) / 0.4f;
    text->color.a = fade;
    text->outlineColor.a = fade;
  }
  if (f >= 1.0f) engine::Destroy(&gameObject());
}

namespace Rewards {

void PopAt(glm::vec3 where, int amount) {
  if (amount <= 0 || !engine::World::HasCurrent()) return;
  // Each Add resets the age, so a stream of payments less than kMergeSeconds apart keeps growing
  // one text. Distance is measured from the origin, not from where the text has risen to.
  if (RisingText* last = Last().get())
    if (last->age < kMergeSeconds && glm::distance(last->origin, where) < 0.5f) {
      last->Add(amount);
      return;
    }
  engine::GameObject* obj = engine::World::Current().CreateObject("RisingText");
  obj->transform().SetPosition(where);
  auto* text = obj->AddComponent<engine::WorldText>();
  text->size = 0.45f;
  text->color = kGold;
  text->outlineColor = kInk;
  text->faceCamera = true;
  text->onTop = true;
  text->minPixelSize = 48.0f;
  auto* rising = obj->AddComponent<RisingText>();
  rising->origin = where;
  rising->Add(amount);
  Last() = rising;
}

void Finished(glm::vec3 where) {
  if (engine::World::HasCurrent()) {
    engine::GameObject* obj = engine::World::Current().CreateObject("CoinBurst");
    obj->transform().SetPosition(where + glm::vec3(0.0f, 0.6f, 0.0f));
    auto* burst = obj->AddComponent<engine::ParticleEmitter>();
    burst->burstCount = 40;
    burst->duration = 1.5f;
    burst->lifetime = 1.3f;
    burst->speed = 5.0f;
    burst->speedSpread = 2.0f;
    burst->size = 0.14f;
    burst->sizeSpread = 0.04f;
    burst->color = kGold;
    burst->gravity = 0.8f;
    burst->spreadAngle = 40.0f;
    burst->shape = engine::ParticleShape::Cube;
    burst->Play();
    // Two seconds outlast both the 1.5 s duration and the 1.3 s particle lifetime.
    engine::World::Current().DestroyAfter(obj, 2.0f);
  }
  CameraMove::ShakeMain(kFinishShake, kFinishShakeSeconds);
  Vibrate(kFinishVibration);
}

void LayerCompleted() {
  CameraMove::ShakeMain(kLayerShake, kLayerShakeSeconds);
}

void Hired() {
  Vibrate(kHireVibration);
}

// Finished and Hired vibrate through here, so the setting is checked in one place.
void Vibrate(int milliseconds) {
  if (feel::HapticsOn()) engine::Haptics::Vibrate(milliseconds);
}

}  // namespace Rewards
