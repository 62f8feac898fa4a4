#include "characters/camera_move.h"

#include <algorithm>

#include "core/game_manager.h"
#include "platform/time/time.h"

void CameraMove::Reflect(engine::TypeBuilder<CameraMove>& t) {
  t.Field("curPlayer", &CameraMove::curPlayer);
  t.Method("CameraMove1", &CameraMove::CameraMove1);
}

void CameraMove::OnStart() {
  curPlayer = gameObject().world().FindWithTag("Player");
  startVector = transform().position();
  // Straight to the follow point: gliding out from inside the player showed
  // the miner's head filling the screen through the opening transition.
  if (engine::GameObject* p = curPlayer.get())
    transform().SetPosition(p->transform().TransformPoint(startVector));
}

void CameraMove::OnUpdate() {
  if (!curPlayer) {
    curPlayer = gameObject().world().FindWithTag("Player");
    return;
  }
  CameraMove1();
}

void CameraMove::CameraMove1() {
  engine::GameObject* p = curPlayer.get();
  if (!p) return;
  const glm::vec3 target = p->transform().TransformPoint(startVector);
  const float t = std::clamp(
      GameManager::Instance().cameraMoveSensitivity * engine::Time::deltaTime(), 0.0f, 1.0f);
  const glm::vec3 at = transform().position();
  transform().SetPosition(at + (target - at) * t);
}

QUARRY_COMPONENT(CameraMove);
