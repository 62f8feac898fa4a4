// Shows the loading screen's percentage: "NN%" on a text of the same object
// and, when set, as the share of a bar image filled from the left.
#pragma once

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class LoadingProgress : public engine::Component {
 public:
  engine::Handle<engine::Image> bar;

  static void Reflect(engine::TypeBuilder<LoadingProgress>& t) {
    t.Field("bar", &LoadingProgress::bar);
  }
  void OnLateUpdate() override;
};
