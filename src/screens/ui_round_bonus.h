// The lasting bonus of a new round on the HUD: "ROUND 2  INCOME x1.5" under
// the money counter; empty in the first round. Sits on the text it sets.
#pragma once

#include <string>

#include "platform/scene/scene.h"

class UIRoundBonus : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<UIRoundBonus>& t);
  // What it shows in `round`.
  static std::string TextFor(int round);
  void OnUpdate() override;

 private:
  int shownRound = -1;
};
