// Frames of the game scene with five workers at work, with the top view off
// and on. The top view casts a ray, refreshes its panel and re-outlines every
// worker each frame; the difference between the two is what it costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/timer_mgr.h"
#include "core/ui_manager.h"
#include "economy/slave_house.h"
#include "level/level1.h"
#include "management/top_view_mode.h"
#include "persistence/game_cfg_mgr.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWorkers = 5;

void Frames(engine::World& world, int n) {
  for (int i = 0; i < n; ++i) {
    engine::Input::NewFrame();
    world.Step(kDt);
  }
}

// Each run starts a fresh game: the services outlive a world.
void ResetServices() {
  EventManager::ResetForTests();
  TimerMgr::ResetForTests();
  GameManager::ResetForTests();
  UiManager::ResetForTests();
  GameCfgMgr::ResetForTests();
  TopViewMode::setTopViewMode = false;
}

void RunTopView(benchmark::State& state, bool topView) {
  static int session = 0;
  ResetServices();
  engine::World world;
  auto data =
      std::filesystem::temp_directory_path() /
      ("quarry-bench-topview-" + std::to_string(::getpid()) + "-" + std::to_string(session++));
  std::filesystem::create_directories(data);
  engine::Files::SetPersistentDataPath(data.string());
  engine::Random::InitState(7);
  engine::Input::Reset();
  world.MakeCurrent();
  world.LoadScene(1);
  Frames(world, 360);

  TopViewMode* view = world.FindComponent<TopViewMode>();
  Level1* level = view ? view->curLevel.get() : nullptr;
  SlaveHouse* house =
      level && level->slaveHouse ? level->slaveHouse->GetComponent<SlaveHouse>() : nullptr;
  if (!view || !house) {
    state.SkipWithError("the game scene has no top view or worker house");
    return;
  }
  house->price = 0;
  TopViewMode::setTopViewMode = true;
  Frames(world, 2);
  for (int i = 0; i < kWorkers; ++i) {
    GameManager::Instance().money = 1'000'000;
    view->BuyWorker();
  }
  if (!topView) view->ExitTopViewMode();
  Frames(world, 120);  // the workers walk off, the camera settles

  for (auto _ : state) Frames(world, 1);
  state.counters["workers"] = static_cast<double>(level->Workers().size());
  std::filesystem::remove_all(data);
}

void BM_FiveWorkersTopViewOff(benchmark::State& state) {
  RunTopView(state, false);
}
void BM_FiveWorkersTopViewOn(benchmark::State& state) {
  RunTopView(state, true);
}

}  // namespace

BENCHMARK(BM_FiveWorkersTopViewOff)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_FiveWorkersTopViewOn)->Unit(benchmark::kMicrosecond)->Iterations(600);

BENCHMARK_MAIN();
