/*
 * Passes game-time reads and settings through to the current world's TimeState, looked up afresh
 * on each call. The wall clock is separate: its mode and start value are file-level globals, set
 * by the three functions at the end and read by WallSeconds().
 */
#include "platform/time/time.h"

#include <ctime>

#include "platform/scene/world.h"

namespace engine::Time {

// Inside a fixed step this returns the step length, so the same movement code works in both kinds
// of update.
float deltaTime() {
  const auto& t = World::Current().time();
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

// Reads the system clock whatever the wall mode is.
std::string LongTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
  return buf;
}

}  // namespace engine::Time

namespace engine::Time {
namespace {
enum class WallMode { None, System, Fixed };
WallMode g_wallMode = WallMode::None;
int64_t g_wallStart = 0;
}  // namespace

int64_t WallSeconds() {
  switch (g_wallMode) {
    case WallMode::System:
      return static_cast<int64_t>(std::time(nullptr));
    case WallMode::Fixed: {
      // Counts from the world's start, not from the SetWallClock() call: start 1000 at 2.7
      // unscaled seconds reads 1002. Without a world it stays at the start value.
      const double passed = World::HasCurrent() ? World::Current().time().unscaledTime : 0.0;
      return g_wallStart + static_cast<int64_t>(passed);
    }
    case WallMode::None:
      break;
  }
  return 0;
}

void UseSystemWallClock() {
  g_wallMode = WallMode::System;
}

void SetWallClock(int64_t seconds) {
  g_wallMode = WallMode::Fixed;
  g_wallStart = seconds;
}

void ClearWallClock() {
  g_wallMode = WallMode::None;
  g_wallStart = 0;
}

}  // namespace engine::Time
