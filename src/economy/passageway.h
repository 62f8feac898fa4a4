// The paid way from one level to the next. Closed, it shows the price still to
// pay on its sign; while the player stands in its trigger volume with the
// joystick at rest, money flows into it in paced instalments. At price 0 it
// opens for good: the next level's root is switched on and set up, and the
// barrier, the sign and the solid collider go.
//
// Scene structure: child 0 is the barrier, child 1 the price sign with a world
// text; the passageway carries a solid box collider and a trigger volume.
#pragma once

#include "platform/scene/scene.h"

class UIDisplay;

namespace engine {
class Collider;
}

class Passageway : public engine::Component {
 public:
  int price = 0;
  bool buyState = false;

 private:
  int buySpeed = 11;
  engine::Handle<UIDisplay> gainEffect;

 public:
  float pauseTime = 0.05f;

 private:
  float timer = 0.0f;
  // The price as the level's data set it; -1 until creation, which comes
  // when the level is first switched on (till then `price` is that price).
  int startingPrice_ = -1;

 public:
  engine::Handle<engine::GameObject> nextLevel;

  static void Reflect(engine::TypeBuilder<Passageway>& t);

  // Stores the price still to pay, shows it and runs the opening check. A
  // price above 0 on an open passageway (a level rebuilt from an older save)
  // closes it again.
  void InIt(int price);
  // The opening check: at price 0 the passageway opens, once.
  void DisappearEffect();
  // Back to closed: barrier, sign and collider return and the next level is
  // switched off again. Used when a level is rebuilt from a save.
  void Close();

  // Back to closed at the price the level was made with: a load does this to
  // every passageway first, and the save then gives its own price to those it holds.
  void Reset();

  int BuySpeed() const { return buySpeed; }
  float Timer() const { return timer; }

  void OnCreate() override;
  void OnStart() override;
  void OnFixedUpdate() override;
  void OnOverlapStay(engine::Collider& other) override;

 private:
  void ShowPrice();
  void SetUpNextLevel();
  engine::Collider* SolidCollider() const;
};
