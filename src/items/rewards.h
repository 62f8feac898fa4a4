// Rewards shown where they happen: a "+N" that rises from the pad that paid,
// a burst of coins over a finished structure, a short shake of the camera and
// a vibration of the phone (each can be turned off in the settings panel).
#pragma once

#include <glm/glm.hpp>

#include "platform/render/render.h"
#include "platform/scene/scene.h"

// A world text that rises and fades out, then goes.
class RisingText : public engine::Component {
 public:
  float rise = 1.2f;     // units over its life
  float seconds = 1.1f;  // its life
  float age = 0.0f;
  int amount = 0;  // what it shows, "+amount"
  glm::vec3 origin{0.0f};

  static void Reflect(engine::TypeBuilder<RisingText>& t);
  void OnUpdate() override;
  // Adds to what it shows and starts its life again.
  void Add(int more);
};

namespace Rewards {

inline constexpr float kFinishShake = 0.16f;  // units
inline constexpr float kFinishShakeSeconds = 0.35f;
inline constexpr float kLayerShake = 0.1f;
inline constexpr float kLayerShakeSeconds = 0.3f;
inline constexpr int kFinishVibration = 60;  // milliseconds
inline constexpr int kHireVibration = 30;
// Payments within this many seconds at one place add up in one "+N".
inline constexpr float kMergeSeconds = 0.35f;

// "+amount" rising from `where` (world units).
void PopAt(glm::vec3 where, int amount);
// A structure was finished at `where`: coins burst out, the camera shakes,
// the phone vibrates.
void Finished(glm::vec3 where);
// A layer of the pit was dug out.
void LayerCompleted();
// A worker was hired.
void Hired();
// The phone vibrates, unless the settings have it off.
void Vibrate(int milliseconds);

}  // namespace Rewards
