// What the whole-game benchmarks share: the thread's CPU clock, a save folder
// of their own and the game scene started headless over it.
#pragma once

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/game_manager.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"

namespace bench {

constexpr float kDt = 1.0f / 60.0f;

// This thread's CPU time in milliseconds: a frame's own cost, whatever else
// the machine runs meanwhile.
inline double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

// An empty save folder in the system's temporary folder, one per object and
// process; removed with the object.
class SaveFolder {
 public:
  explicit SaveFolder(const std::string& what) {
    static int count = 0;
    path_ =
        std::filesystem::temp_directory_path() /
        ("quarry-bench-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    std::filesystem::create_directories(path_);
  }
  ~SaveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  SaveFolder(const SaveFolder&) = delete;
  SaveFolder& operator=(const SaveFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Loads the game scene into `world` over the save folder `data`, with the
// random numbers from `seed` and no input held.
constexpr int kMaxBenchWorkers = 100;

inline void LoadGameScene(engine::World& world, const SaveFolder& data, uint64_t seed) {
  engine::Files::SetPersistentDataPath(data.path().string());
  engine::Random::InitState(seed);
  engine::Input::Reset();
  // Benchmarks play crowds larger than a player may hire (and a save may
  // bring back) to see how the cost grows.
  GameManager::Instance().tuning.maxWorkerNumPerLevel = kMaxBenchWorkers;
  world.MakeCurrent();
  world.LoadScene(1);
}

inline void Frames(engine::World& world, int n) {
  for (int i = 0; i < n; ++i) {
    engine::Input::NewFrame();
    world.Step(kDt);
  }
}

}  // namespace bench
