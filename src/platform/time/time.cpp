/*
 * Forwards clock reads and writes to the TimeState of whichever world is current at the call; only
 * the wall-clock text does without a world.
 */
#include "platform/time/time.h"

#include <ctime>

#include "platform/scene/world.h"

namespace engine::Time {

float deltaTime() {
  const auto& t = World::Current().time();
  // A per-step hook thus gets the step length, 0.02 by default, whatever the frame took.
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float unscaledDeltaTime() {
  return World::Current().time().unscaledDeltaTime;
}
float time() {
  return static_cast<float>(World::Current().time().time);
}
float timeScale() {
  return World::Current().time().timeScale;
}
void SetTimeScale(float scale) {
  // A negative scale becomes 0, which stops scaled time instead of running it backwards.
  World::Current().time().timeScale = scale < 0 ? 0 : scale;
}
float fixedDeltaTime() {
  return World::Current().time().fixedDeltaTime;
}
int64_t frameCount() {
  return World::Current().time().frameCount;
}
int targetFrameRate() {
  return World::Current().time().targetFrameRate;
}
void SetTargetFrameRate(int fps) {
  World::Current().time().targetFrameRate = fps;
}

std::string LongTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
  return buf;
}

}  // namespace engine::Time
