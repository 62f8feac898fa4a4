// Keeps the main camera at a fixed offset from the player, easing toward it
// every frame. The offset is the camera's own position as placed in the
// level, read on its first frame; the camera's rotation is never changed.
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/scene.h"

class CameraMove : public engine::Component {
 public:
  engine::Handle<engine::GameObject> curPlayer;

 private:
  glm::vec3 startVector{0.0f};

 public:
  static void Reflect(engine::TypeBuilder<CameraMove>& t);

  // One easing step toward the follow point.
  void CameraMove1();
  glm::vec3 StartVector() const { return startVector; }

  void OnStart() override;
  void OnUpdate() override;
};
