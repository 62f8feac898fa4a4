// Frames of the game scene with five workers at work, with the top view off
// and on. The top view casts a ray, refreshes its panel and re-outlines every
// worker each frame; the difference between the two is what it costs.
#include <benchmark/benchmark.h>

#include "core/game_manager.h"
#include "economy/slave_house.h"
#include "game_session.h"
#include "level/level1.h"
#include "management/top_view_mode.h"
#include "platform/scene/scene.h"
#include "support/game_services.h"

namespace {

constexpr int kWorkers = 5;

using bench::Frames;

// Each run starts a fresh game: the services outlive a world.
void ResetServices() {
  testing_support::ResetGameServices();
  TopViewMode::setTopViewMode = false;
}

void RunTopView(benchmark::State& state, bool topView) {
  ResetServices();
  engine::World world;
  bench::SaveFolder data("topview");
  bench::LoadGameScene(world, data, 7);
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
    GameManager::Instance().state.wallet.Reset(1'000'000);
    view->BuyWorker();
  }
  if (!topView) view->ExitTopViewMode();
  Frames(world, 120);  // the workers walk off, the camera settles

  for (auto _ : state) Frames(world, 1);
  state.counters["workers"] = static_cast<double>(level->Workers().size());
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
