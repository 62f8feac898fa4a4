// Keeps the main camera at a fixed offset from the player, easing toward it
// every frame. The offset is the camera's own position as placed in the
// level, read on its first frame; the camera's rotation is never changed.
// With `pitLean` above 0 the follow point also leans toward the middle of the
// nearest level's pit (that share of the way, at most `maxLean` units), so
// the pit stays in view wherever on its rim the player stands.
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/scene.h"

class CameraMove : public engine::Component {
 public:
  engine::Handle<engine::GameObject> curPlayer;
  float pitLean = 0.0f;
  float maxLean = 2.0f;

 private:
  glm::vec3 startVector{0.0f};
  glm::vec3 shakeOffset_{0.0f};  // added after the follow, taken off before the next
  float shakeAmplitude_ = 0.0f;
  float shakeSeconds_ = 0.0f;
  float shakeLeft_ = 0.0f;

 public:
  static void Reflect(engine::TypeBuilder<CameraMove>& t);

  // The middle of the open pit nearest to `at` along the ground: true and
  // `centre` set, or false when there is none. The mines, a folder above,
  // hand it over when the program starts; without it nothing leans.
  using PitFinder = bool (*)(glm::vec3 at, glm::vec3* centre);
  static void SetPitFinder(PitFinder find);

  // One easing step toward the follow point.
  void CameraMove1();
  glm::vec3 StartVector() const { return startVector; }
  // Where the camera heads for with the player at `player`.
  glm::vec3 FollowPoint(const engine::GameObject& player) const;

  // A short shake of `amplitude` units that dies out over `seconds`, on top
  // of the follow (a stronger one in progress is kept). Nothing while the
  // settings have it off or the camera is not following.
  void Shake(float amplitude, float seconds);
  // Shakes the main camera's follow, if there is one.
  static void ShakeMain(float amplitude, float seconds);
  bool shaking() const { return shakeLeft_ > 0.0f; }

  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;
};
