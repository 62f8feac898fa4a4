// The busy scene a player ends up with: both mines of the first world open,
// workers of grades 1 to 5 digging and delivering in both, loose items and
// coin icons about. The benchmark writes the save itself (workers start over
// their mine's worker house, where the game's own saves put them), warms up,
// then times every frame (CPU time of this thread) over a stretch of game
// time and reports median, p99 and worst, and game seconds per CPU second.
//
// One row per case: 0, 5, 10 (the game's cap: 5 a mine), 15, 30 and 60
// workers at the surface, and 15 workers after 50 and 500 layers dug. By
// default each case plays one game minute; --minutes N (or
// QUARRY_BENCH_MINUTES=N) plays N, the long form being 30. --profile FILE
// writes the frame profiler's summary of the 15 worker case; --seed N plays
// another random sequence; --write-save DIR only writes that case's save and
// stops (to play it: quarry --data-dir DIR).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "economy/structure_group.h"
#include "game_session.h"
#include "level/level1.h"
#include "platform/profile/profile.h"
#include "saves/file_utils.h"
#include "saves/game_cfg.h"
#include "saves/game_cfg_mgr.h"

namespace {

using bench::CpuMs;
using bench::kDt;

struct Case {
  int workers = 15;
  int layers = 0;
};

// Both mines reached, the second one's passageway not yet paid; the worker
// houses paid off; workers split between the mines, grades 1 to 5 in turn.
// No worker positions: the game then puts each over its mine's house.
GameCfg BusySave(const Case& c) {
  GameCfg g;
  g.name = "bench";
  g.money = 100000;
  g.curLevel = 1;
  g.playerGrade = 1;
  g.playerPosition = {0.0f, 1.0f, -3.0f};
  for (int mine = 1; mine <= 2; ++mine) {
    LevelSaveDate d;
    d.buildingDate = {0};
    d.slaveHouseDate = 0;
    d.curMineralLayerCount = c.layers;
    d.nextLevelMoney = mine == 1 ? 0 : 8000;
    const int here = mine == 1 ? (c.workers + 1) / 2 : c.workers / 2;
    for (int i = 0; i < here; ++i) d.allSlaveDate.push_back(1 + i % 5);
    g.levelsDate.Add(mine, std::move(d));
  }
  return g;
}

bool WriteSave(const std::string& folder, const Case& c) {
  const std::string path = folder + "/" + GameCfgMgr::gameFileName;
  return Utils::FileUtils::WriteToFile(path, SaveFormat::WriteGameCfgs({BusySave(c)})) == 1;
}

struct Result {
  std::vector<double> frameMs;
  int workers = 0;    // workers alive at the end
  int delivered = 0;  // items delivered over the timed stretch, all mines
  double wallS = 0;   // wall time of the timed stretch
};

int WorkerCount(engine::World& world) {
  int n = 0;
  for (Level1* l : world.FindComponents<Level1>())
    for (auto& w : l->allSlave) n += w ? 1 : 0;
  return n;
}

int Delivered(engine::World& world) {
  int n = 0;
  for (Level1* l : world.FindComponents<Level1>())
    if (auto* g = l->structureGroup.get()) n += g->totalDeliveredNum;
  return n;
}

// One timed frame; a function of its own so that instruction counters can be
// limited to it (valgrind --tool=callgrind --toggle-collect='*TimedFrame*').
[[gnu::noinline]] double TimedFrame(engine::World& world) {
  const double start = CpuMs();
  engine::Input::NewFrame();
  world.Step(kDt);
  return CpuMs() - start;
}

uint64_t g_seed = 7;

Result Play(const Case& c, double minutes, const std::string& profileFile) {
  Result r;
  bench::SaveFolder data("busy");
  if (!WriteSave(data.path().string(), c)) {
    std::fprintf(stderr, "bench_busy_scene: cannot write the save\n");
    return r;
  }
  GameCfgMgr::ResetForTests();
  {
    engine::World world;
    bench::LoadGameScene(world, data, g_seed);
    // Loading, the restore from the save and the workers' first walk.
    bench::Frames(world, int(20.0 / kDt));
    const int delivered0 = Delivered(world);
    const long frames = long(minutes * 60.0 / kDt);
    r.frameMs.reserve(size_t(frames));
    if (!profileFile.empty()) engine::profile::SetEnabled(true);
    const auto wall0 = std::chrono::steady_clock::now();
    for (long i = 0; i < frames; ++i) r.frameMs.push_back(TimedFrame(world));
    r.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    if (!profileFile.empty()) {
      engine::profile::SetEnabled(false);
      if (!engine::profile::WriteSummary(profileFile))
        std::fprintf(stderr, "bench_busy_scene: cannot write %s\n", profileFile.c_str());
    }
    r.workers = WorkerCount(world);
    r.delivered = Delivered(world) - delivered0;
  }
  GameCfgMgr::ResetForTests();
  return r;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
  return v[i];
}

void Report(const Case& c, const Result& r) {
  double total = 0, worst = 0;
  for (double ms : r.frameMs) total += ms, worst = std::max(worst, ms);
  const double gameS = double(r.frameMs.size()) * kDt;
  std::printf("%7d %6d %7d %10.3f %8.3f %9.3f %10.3f %9.0f %9.0f %9d\n", c.workers, c.layers,
              r.workers, Percentile(r.frameMs, 0.5), Percentile(r.frameMs, 0.99), worst,
              r.frameMs.empty() ? 0.0 : total / double(r.frameMs.size()),
              total > 0 ? gameS / (total * 1e-3) : 0.0, r.wallS > 0 ? gameS / r.wallS : 0.0,
              r.delivered);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = 1;
  if (const char* env = std::getenv("QUARRY_BENCH_MINUTES")) minutes = std::atof(env);
  std::string profileFile, saveDir;
  std::vector<Case> cases;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--minutes" && more) {
      minutes = std::atof(argv[++i]);
    } else if (a == "--profile" && more) {
      profileFile = argv[++i];
    } else if (a == "--seed" && more) {
      g_seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--write-save" && more) {
      saveDir = argv[++i];
    } else if (a == "--case" && more) {  // WORKERS[xLAYERS], e.g. 15x500
      const std::string v = argv[++i];
      Case c;
      c.workers = std::atoi(v.c_str());
      if (auto x = v.find('x'); x != std::string::npos) c.layers = std::atoi(v.c_str() + x + 1);
      cases.push_back(c);
    } else {
      std::fprintf(stderr,
                   "usage: bench_busy_scene [--minutes N] [--case WORKERS[xLAYERS]]... "
                   "[--seed N] [--profile FILE.json] [--write-save DIR]\n");
      return 2;
    }
  }
  if (!(minutes > 0)) minutes = 1;
  if (!saveDir.empty()) return WriteSave(saveDir, Case{}) ? 0 : 1;
  if (cases.empty())
    cases = {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {30, 0}, {60, 0}, {15, 50}, {15, 500}};

  std::printf("busy scene: %.1f game minutes a case after 20 s of warm-up, frame CPU in ms\n",
              minutes);
  std::printf("%7s %6s %7s %10s %8s %9s %10s %9s %9s %9s\n", "workers", "layers", "alive",
              "median_ms", "p99_ms", "worst_ms", "mean_ms", "x_cpu", "x_wall", "delivered");
  for (const Case& c : cases) Report(c, Play(c, minutes, std::string()));
  // Profiling costs time of its own, so the profiled run is an extra one.
  if (!profileFile.empty()) {
    std::printf("profiled (slower by the profiler's own cost), summary in %s:\n",
                profileFile.c_str());
    Report(Case{}, Play(Case{}, minutes, profileFile));
  }
  return 0;
}
