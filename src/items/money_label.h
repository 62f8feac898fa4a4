// A UI text that shows `money` of GameManager as a decimal number, refreshed
// every frame. The money counter of the coin effect carries one.
#pragma once

#include "platform/scene/scene.h"

class MoneyLabel : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<MoneyLabel>&) {}
  void OnUpdate() override;

 private:
  int shown_ = -1;
  bool first_ = true;
};
