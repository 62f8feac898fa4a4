// A crowd of workers in one pit: whole-game frames headless with 15, 30 and
// 60 workers of the first mine, loaded from a save that stands them over the
// worker house (as the game's own saves do) and given 20 s of game time to
// spread over the pit before the timed frames. The workers' character moves
// are most of what grows with the crowd; run it under callgrind to read the
// instructions per character move (inclusive instructions of MoveCharacter
// over its calls):
//   valgrind --tool=callgrind --toggle-collect='*MoveCharacter*'
//            build/bench_workers_crowd --benchmark_filter=/60
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "game_session.h"
#include "level/level1.h"
#include "platform/json/json.h"
#include "platform/scene/scene.h"
#include "support/game_services.h"

namespace {

using bench::CpuMs;

constexpr float kSpreadSeconds = 20.0f;
constexpr int kTimedFrames = 600;

// A save of the first mine, open, at the surface, with `workers` workers of
// grades 1 to 5 and no saved positions (they stand over the worker house).
void WriteCrowdSave(const bench::SaveFolder& data, int workers) {
  engine::Json grades = engine::Json::array();
  for (int i = 0; i < workers; ++i) grades.push_back(1 + i % 5);
  engine::Json level = {{"buildingDate", {0}},       {"slaveHouseDate", 0},
                        {"allSlaveDate", grades},    {"allSlavePosition", engine::Json::array()},
                        {"curMineralLayerCount", 0}, {"nextLevelMoney", 99999}};
  engine::Json game = {{"name", "crowd"},
                       {"saveTime", "10:00:00"},
                       {"money", 0},
                       {"curLevel", 0},
                       {"playerPosition", {{"x", 0.0}, {"y", 3.0}, {"z", -7.0}}},
                       {"playerGrade", 1},
                       {"levelsDate", {{"1", level}}}};
  std::ofstream(data.path() / "GameCfgMgr.txt") << engine::Json::array({game}).dump();
}

void BM_WorkerCrowd(benchmark::State& state) {
  const int workers = int(state.range(0));
  double total = 0;
  int frames = 0, inPit = 0;
  for (auto _ : state) {
    testing_support::ResetGameServices();
    engine::World world;
    bench::SaveFolder data("crowd");
    WriteCrowdSave(data, workers);
    bench::LoadGameScene(world, data, 11);
    bench::Frames(world, int(kSpreadSeconds / bench::kDt));
    for (int i = 0; i < kTimedFrames; ++i) {
      const double start = CpuMs();
      engine::Input::NewFrame();
      world.Step(bench::kDt);
      total += CpuMs() - start;
      ++frames;
    }
    if (Level1* level = world.FindComponent<Level1>())
      for (engine::GameObject* w : level->Workers()) inPit += w->transform().position().y < 0.875f;
  }
  state.counters["meanFrameUs"] = frames ? 1000.0 * total / double(frames) : 0.0;
  state.counters["workersInPit"] = double(inPit) / double(state.iterations());
}
BENCHMARK(BM_WorkerCrowd)->Arg(15)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
