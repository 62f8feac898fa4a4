// The turn-down button (DOWN): when pressed during play it announces the
// turn-down (the elevator of the player's mine takes him down to the floor),
// hides itself (child 0 of its object), and once 1.5 s have passed and no
// item is on its way anywhere it announces the turn back up and shows the
// button again 2 s later.
#pragma once

#include "platform/scene/scene.h"

class UITureDown : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<UITureDown>& t);
  void TureDownButton();
  void OnUpdate() override;

  bool IsTurnedDown() const { return isTurnedDown; }

 private:
  void ShowButton(bool shown);
  bool isTurnedDown = false;
};
