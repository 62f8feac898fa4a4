// Game time. Scaled frame time = real frame time (capped) x time scale; fixed
// steps of 0.02 s consume scaled time, so a time scale of 0 stops them.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct TimeState {
  float deltaTime = 0.0f;          // scaled time of this frame
  float unscaledDeltaTime = 0.0f;  // real time of this frame, after the cap
  double time = 0.0;               // scaled seconds since start
  double unscaledTime = 0.0;
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // the cap on one frame's real time
  double fixedAccumulator = 0.0;
  int64_t frameCount = 0;
  int targetFrameRate = -1;  // -1: as fast as the display allows
  bool inFixedStep = false;
};

// Reads of the current world's clock, for game code.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float time();
float timeScale();
void SetTimeScale(float scale);
float fixedDeltaTime();
int64_t frameCount();
int targetFrameRate();
void SetTargetFrameRate(int fps);
// The local wall-clock time as a long time text (HH:MM:SS).
std::string LongTimeText();

// The wall clock, in whole seconds since 1970-01-01 UTC; 0 when the run has
// no clock (the default: runs that tests replay must not depend on the day).
int64_t WallSeconds();
// The system's clock from now on.
void UseSystemWallClock();
// A clock that reads `seconds` at the start of the run and then advances with
// the current world's unscaled time: the same on every replay.
void SetWallClock(int64_t seconds);
// No clock: WallSeconds() reads 0.
void ClearWallClock();
}  // namespace Time

}  // namespace engine
