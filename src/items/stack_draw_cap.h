// Caps how high a backpack is drawn: items in slots above `drawnLayers`
// layers are carried and counted but not drawn, so a full backpack does not
// tower over the screen. An item shows again as soon as it leaves its slot.
// Sits next to the PropStack.
#pragma once

#include "platform/scene/scene.h"

class StackDrawCap : public engine::Component {
 public:
  int drawnLayers = 6;
  // A label kept just above the drawn top of the stack (the load count), in
  // the stack's parent's space; never lower than where the template put it.
  engine::Handle<engine::GameObject> label;
  float labelGap = 0.3f;

  static void Reflect(engine::TypeBuilder<StackDrawCap>& t) {
    t.Field("drawnLayers", &StackDrawCap::drawnLayers)
        .Field("label", &StackDrawCap::label)
        .Field("labelGap", &StackDrawCap::labelGap);
  }
  void OnStart() override;
  // After the pick-ups and hand-overs of the frame.
  void OnLateUpdate() override;

  // Shows or hides every renderer of `item` and below it.
  static void ShowItem(engine::GameObject& item, bool on);

 private:
  float labelRest = 0.0f;
};
