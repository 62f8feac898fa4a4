// Tweens: move, rotate or scale a transform to a value over a duration, then
// run an optional completion step. The easing curves are tweeny's; this layer
// binds them to transforms and to the frame.
//
//   engine::Tween::MoveY(item, 2.0f, 0.5f).OnComplete([h = Handle(&item)] { ... });
//   engine::Tween::Kill(item.transform());  // stop every tween of it, no completion
//
// Timing: tweens advance in the animation phase of the frame (after the
// per-frame hooks) by scaled frame time, so a time scale of 0 freezes them. A
// tween starts advancing on the frame after the one it was created in, so it
// ends `delay + seconds` of game time after its creation; its start value is
// read when it starts moving (after its delay). Tweens that end on the same
// frame run their completion steps in the order they were created.
//
// Lifetime: a tween is bound to its target's scene object. When that object is
// destroyed (or marked for destruction) the tween stops without running its
// completion step. Inactive objects keep tweening.
//
// Default easing: Ease::OutQuad, a smooth quadratic ease-out.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

namespace engine {

class GameObject;
class Transform;
class World;

enum class Ease {
  Linear,
  InQuad,
  OutQuad,  // the default
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  OutBack,
  OutBounce,
  OutElastic,
};

// Eased progress of `ease` at linear progress t in [0, 1] (0 at 0, 1 at 1).
float EaseValue(Ease ease, float t);

// A weak reference to one tween; every call on a tween that has ended or was
// killed does nothing. Setters return the reference so they chain.
class TweenRef {
 public:
  TweenRef() = default;
  // Runs once when the tween reaches its end value (never when killed or when
  // its target was destroyed). Replaces an earlier completion step.
  TweenRef& OnComplete(std::function<void()> fn);
  TweenRef& SetEase(Ease ease);
  // Seconds of game time to wait before starting (and before reading the
  // start value).
  TweenRef& SetDelay(float seconds);
  // Stops this tween where it is, without its completion step.
  void Kill();
  // True until the tween completes or is killed.
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }

 private:
  friend class TweenSystem;
  TweenRef(World* world, uint64_t id) : world_(world), id_(id) {}
  World* world_ = nullptr;
  uint64_t id_ = 0;
};

// Starting tweens on the current world. Every starter takes the target as a
// Transform or as its GameObject. A duration of 0 or less reaches the end
// value on the next frame.
namespace Tween {

// World position, one axis or all three.
TweenRef MoveX(Transform& t, float to, float seconds);
TweenRef MoveY(Transform& t, float to, float seconds);
TweenRef MoveZ(Transform& t, float to, float seconds);
TweenRef Move(Transform& t, glm::vec3 to, float seconds);
// Local position, all three or the local height (local y) alone.
TweenRef LocalMove(Transform& t, glm::vec3 to, float seconds);
TweenRef LocalMoveY(Transform& t, float to, float seconds);
// Rotation to Euler angles in degrees (applied z, x, y), by the shortest way.
TweenRef Rotate(Transform& t, glm::vec3 eulerDegrees, float seconds);
TweenRef LocalRotate(Transform& t, glm::vec3 eulerDegrees, float seconds);
// Scale. A scene object's own scale is its local scale, so Scale and
// LocalScale are the same tween.
TweenRef Scale(Transform& t, glm::vec3 to, float seconds);
TweenRef Scale(Transform& t, float uniform, float seconds);
inline TweenRef LocalScale(Transform& t, glm::vec3 to, float seconds) {
  return Scale(t, to, seconds);
}
// A plain value from `from` to `to`, handed to `set` every frame; bound to
// `owner` for its lifetime and for Kill.
TweenRef Value(GameObject& owner, float from, float to, float seconds,
               std::function<void(float)> set);

TweenRef MoveX(GameObject& o, float to, float seconds);
TweenRef MoveY(GameObject& o, float to, float seconds);
TweenRef MoveZ(GameObject& o, float to, float seconds);
TweenRef Move(GameObject& o, glm::vec3 to, float seconds);
TweenRef LocalMove(GameObject& o, glm::vec3 to, float seconds);
TweenRef LocalMoveY(GameObject& o, float to, float seconds);
TweenRef Rotate(GameObject& o, glm::vec3 eulerDegrees, float seconds);
TweenRef LocalRotate(GameObject& o, glm::vec3 eulerDegrees, float seconds);
TweenRef Scale(GameObject& o, glm::vec3 to, float seconds);
TweenRef Scale(GameObject& o, float uniform, float seconds);
TweenRef LocalScale(GameObject& o, glm::vec3 to, float seconds);

// Stops every tween of that transform (or object) without completion steps;
// returns how many were stopped.
int Kill(Transform& t);
int Kill(GameObject& o);
bool IsTweening(const Transform& t);
bool IsTweening(const GameObject& o);
// Tweens not yet completed or killed, over the whole current world.
int ActiveCount();

}  // namespace Tween

}  // namespace engine
