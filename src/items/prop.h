// One collectable item. It is buried in a mineral block (InDirt), pops out
// (InFreedom), is picked up by a character into its backpack (InStack) and is
// finally handed over for money. A free item vanishes after
// `itemDisappearTime` seconds; touching a free coin pays its value instead of
// stacking it.
#pragma once

#include <glm/glm.hpp>

#include "core/prop_types.h"
#include "platform/scene/scene.h"

namespace engine {
class Rigidbody;
}  // namespace engine
class PropStack;
class UIDisplay;

class Prop : public engine::Component {
 public:
  EPropType propType = EPropType::Stone;
  EPropState propState = EPropState::InDirt;
  engine::Handle<PropStack> backpack;
  engine::Handle<UIDisplay> gainEffect;
  float destoryTimer = 0.0f;

  static void Reflect(engine::TypeBuilder<Prop>& t);

  // Stores the state and sets the physics and the material that go with it.
  void StateSwitch(EPropState state);
  // Flies in an arc (up by `height` above the target at half time) to a world
  // position, then settles at its parent's origin with no rotation.
  void TranslateTo(glm::vec3 position, float translateTime, float height);
  // Leaves its slot at once, flies like TranslateTo, then shows `sellPrice`
  // (credited already at the delivery) with the coin effect and vanishes.
  void TranslateToCost(glm::vec3 position, float translateTime, float height, int sellPrice);
  // (temId mod 3, temId div 3, -1).
  static glm::vec3 GetLocalPositionToPlayer(int temId);

  void OnStart() override;
  void OnUpdate() override;
  void OnContact(engine::Collider& other) override;
  void OnDestroy() override;

 private:
  // The three tweens of an arc flight; `landed` runs when the last one ends.
  void Fly(glm::vec3 position, float translateTime, float height, std::function<void()> landed);
  // Starts the coin effect for a gain of `money` (credited already) from this
  // item's place on screen.
  void PayOut(int money);
  // The item's own rigid body, searched again only when its object changed.
  engine::Rigidbody* Body();

  uint64_t bodyVersion_ = 0;
  engine::Rigidbody* body_ = nullptr;
};
