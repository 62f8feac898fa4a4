// A headless world for tests: fixed frame time, fixed seed, current while it
// lives. Step frames with Frame() or Run(seconds).
#pragma once

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"

namespace testing_support {

class TestWorld {
 public:
  explicit TestWorld(float dt = 1.0f / 60.0f, uint64_t seed = 1) : dt_(dt) {
    engine::Random::InitState(seed);
    engine::Input::Reset();
    world_.MakeCurrent();
  }
  engine::World& world() { return world_; }
  engine::World* operator->() { return &world_; }
  void Frame() {
    engine::Input::NewFrame();
    world_.Step(dt_);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Steps whole frames until `seconds` of unscaled time have passed.
  void Run(float seconds) {
    int n = static_cast<int>(seconds / dt_ + 0.5f);
    Frames(n);
  }
  float dt() const { return dt_; }

 private:
  float dt_;
  engine::World world_;
};

// Records log lines while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const;
  bool Contains(const std::string& text) const;
};

}  // namespace testing_support
