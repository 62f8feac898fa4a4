#include "characters/camera_move.h"

#include <algorithm>
#include <cmath>

#include "core/feel_switches.h"
#include "core/game_manager.h"
#include "platform/render/render.h"
#include "platform/time/time.h"

namespace {

// Constant-initialised, so set before any registration runs.
CameraMove::PitFinder pitFinder = nullptr;

}  // namespace

void CameraMove::SetPitFinder(PitFinder find) {
  pitFinder = find;
}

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
  const float t = std::clamp(
      GameManager::Instance().tuning.cameraMoveSensitivity * engine::Time::deltaTime(), 0.0f, 1.0f);
  // The shake rides on the follow and never moves where the follow heads.
  const glm::vec3 at = transform().position() - shakeOffset_;
  glm::vec3 next = at + (target - at) * t;
  shakeOffset_ = glm::vec3(0.0f);
  if (shakeLeft_ > 0.0f) {
    shakeLeft_ = std::max(0.0f, shakeLeft_ - engine::Time::deltaTime());
    const float fall = shakeSeconds_ > 0.0f ? shakeLeft_ / shakeSeconds_ : 0.0f;
    const float a = shakeAmplitude_ * fall * fall;
    // Two unrelated quick sways, so it reads as a jolt, not a swing.
    const float phase = shakeLeft_ * 60.0f;
    shakeOffset_ =
        glm::vec3(std::sin(phase * 1.7f) * a, std::sin(phase * 2.3f + 1.0f) * a * 0.6f, 0.0f);
  }
  transform().SetPosition(next + shakeOffset_);
}

// Whoever moves the camera next (the top view) starts from where it stands.
void CameraMove::OnDisable() {
  shakeOffset_ = glm::vec3(0.0f);
  shakeLeft_ = 0.0f;
}

void CameraMove::Shake(float amplitude, float seconds) {
  if (!feel::ShakeOn() || !enabled() || !(seconds > 0.0f)) return;
  const float now = shakeSeconds_ > 0.0f ? shakeAmplitude_ * shakeLeft_ / shakeSeconds_ : 0.0f;
  if (amplitude < now) return;
  shakeAmplitude_ = amplitude;
  shakeSeconds_ = seconds;
  shakeLeft_ = seconds;
}

void CameraMove::ShakeMain(float amplitude, float seconds) {
  if (engine::Camera* cam = engine::Camera::main())
    if (auto* follow = cam->gameObject().GetComponent<CameraMove>())
      follow->Shake(amplitude, seconds);
}

glm::vec3 CameraMove::FollowPoint(const engine::GameObject& player) const {
  const glm::vec3 at = player.transform().position();
  glm::vec3 point = player.transform().TransformPoint(startVector);
  if (pitLean <= 0.0f) return point;
  glm::vec3 centre;
  if (!pitFinder || !pitFinder(at, &centre)) return point;
  const glm::vec3 d = centre - at;
  glm::vec2 lean = glm::vec2(d.x, d.z) * pitLean;
  const float len = glm::length(lean);
  if (len > maxLean && len > 0.0f) lean *= maxLean / len;
  return point + glm::vec3(lean.x, 0.0f, lean.y);
}

QUARRY_COMPONENT(CameraMove);
