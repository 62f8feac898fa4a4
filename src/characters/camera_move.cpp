/*
 * Eases the camera toward a point that FollowPoint works out anew from the player and the nearest
 * active level. OnStart reads the offset and jumps to that point; OnUpdate then takes one easing
 * step a frame. While there is no player, OnUpdate looks for one by tag and starts moving on the
 * following frame.
 */
#include "characters/camera_move.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"
#include "level/level1.h"
#include "platform/time/time.h"

void CameraMove::Reflect(engine::TypeBuilder<CameraMove>& t) {
  t.Field("curPlayer", &CameraMove::curPlayer)
      .Field("pitLean", &CameraMove::pitLean)
      .Field("maxLean", &CameraMove::maxLean);
  t.Method("CameraMove1", &CameraMove::CameraMove1);
}

void CameraMove::OnStart() {
  curPlayer = gameObject().world().FindWithTag("Player");
  // Must be read before the jump below, which overwrites the placed position that serves as the
  // offset.
  startVector = transform().position();
  // Straight to the follow point: gliding out from inside the player showed
  // the miner's head filling the screen through the opening transition.
  if (engine::GameObject* p = curPlayer.get()) transform().SetPosition(FollowPoint(*p));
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
  const glm::vec3 target = FollowPoint(*p);
  // A sensitivity of 5 and a frame of 0.02 s cover a tenth of the remaining way. The upper limit
  // makes a very long frame land on the target instead of overshooting it.
  const float t = std::clamp(
      GameManager::Instance().cameraMoveSensitivity * engine::Time::deltaTime(), 0.0f, 1.0f);
  const glm::vec3 at = transform().position();
  transform().SetPosition(at + (target - at) * t);
}

glm::vec3 CameraMove::FollowPoint(const engine::GameObject& player) const {
  const glm::vec3 at = player.transform().position();
  glm::vec3 point = player.transform().TransformPoint(startVector);
  if (pitLean <= 0.0f) return point;
  const LevelManager* manager = LevelManager::instance.get();
  if (!manager) return point;
  // The nearest active level on the ground plane.
  const Level1* nearest = nullptr;
  float best = INFINITY;
  for (const auto& h : manager->levels) {
    const Level1* l = h.get();
    if (!l || !l->gameObject().activeInHierarchy()) continue;
    const glm::vec3 d = l->transform().position() - at;
    const float d2 = d.x * d.x + d.z * d.z;
    if (d2 < best) {
      best = d2;
      nearest = l;
    }
  }
  if (!nearest) return point;
  const glm::vec3 d = nearest->transform().position() - at;
  glm::vec2 lean = glm::vec2(d.x, d.z) * pitLean;
  const float len = glm::length(lean);
  // Shortens the lean but keeps its direction: a pit 10 units away with a share of 0.3 gives 3,
  // cut to 2 when maxLean is 2.
  if (len > maxLean && len > 0.0f) lean *= maxLean / len;
  return point + glm::vec3(lean.x, 0.0f, lean.y);
}

QUARRY_COMPONENT(CameraMove);
