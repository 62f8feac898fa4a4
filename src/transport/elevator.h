// The elevator between the rim of the pit and its floor: an entrance station
// at the rim and an exit station that follows the floor. Data only so far:
// workers read the two stations; the rides come with the vertical transport.
#pragma once

#include "platform/scene/scene.h"

class Level1;

class Elevator : public engine::Component {
 public:
  engine::Handle<engine::GameObject> entrance;
  engine::Handle<engine::GameObject> exit;
  engine::Handle<Level1> level;

  static void Reflect(engine::TypeBuilder<Elevator>& t) {
    t.Field("entrance", &Elevator::entrance).Field("exit", &Elevator::exit);
  }
};
