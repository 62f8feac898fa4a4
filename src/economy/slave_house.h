// The worker house of a level. Locked, it shows the price still to pay on its
// sign; while the player stands in it with the joystick at rest, money flows
// into it in paced instalments (coins fly from the money counter to the
// house). At price 0 it unlocks for good: the sign goes, the unlocked look and
// the solid collider come, and the hiring panel opens, as it does again every
// time the player enters the house afterwards.
//
// Scene structure: child 0 is the unlocked look, child 1 the price sign with a
// world text; the house carries a solid box collider (enabled at unlock) and a
// larger trigger volume through which the player's overlaps reach it.
#pragma once

#include "platform/scene/scene.h"

class Level1;
class UIDisplay;

namespace engine {
class Collider;
}

class SlaveHouse : public engine::Component {
 private:
  engine::Handle<Level1> curLevel;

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
  engine::Handle<engine::GameObject> uiSlaveHouse;  // the panel last opened

 public:
  static void Reflect(engine::TypeBuilder<SlaveHouse>& t);

  // Stores the price still to pay and the level, then runs the unlock check.
  // A price above 0 on an unlocked house (a level rebuilt from an older save)
  // locks it again, so the house always shows the state it was given.
  void InIt(int price, Level1* curLevel);
  // The unlock check: at price 0 the house unlocks, once.
  void DisplayEffect();

  Level1* CurLevel() const { return curLevel.get(); }
  int BuySpeed() const { return buySpeed; }
  float Timer() const { return timer; }
  engine::GameObject* OpenedPanel() const { return uiSlaveHouse.get(); }

  void OnStart() override;
  void OnFixedUpdate() override;
  void OnOverlapBegin(engine::Collider& other) override;
  void OnOverlapStay(engine::Collider& other) override;

 private:
  void ShowPrice();
  void OpenPanel();
  void Lock();
  engine::Collider* SolidCollider() const;
};
