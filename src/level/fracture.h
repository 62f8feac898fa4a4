// Stand-in for a fracture-physics body on a mineral block. The level only ever
// initialises it (a rebuilt layer without any saved level data); it records
// that call so the layout can be checked, and does nothing else.
#pragma once

#include "platform/scene/scene.h"

class Fracture : public engine::Component {
 public:
  int initCount = 0;  // how often Initialize ran on this block

  static void Reflect(engine::TypeBuilder<Fracture>& t) {
    t.Method("Initialize", &Fracture::Initialize);
  }

  void Initialize();
  bool initialized() const { return initCount > 0; }
};
