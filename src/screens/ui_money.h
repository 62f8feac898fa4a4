// The money counter: its text follows `money` of the game settings every
// physics step.
#pragma once

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class UIMoney : public engine::Component {
 public:
  engine::Handle<engine::Text> moneyText;

  static void Reflect(engine::TypeBuilder<UIMoney>& t) {
    t.Field("moneyText", &UIMoney::moneyText);
  }
  void OnFixedUpdate() override;
};
